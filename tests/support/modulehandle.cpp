// The module handle that the SDK's module entry normally defines; the test
// program is no plug-in module, so it has none.

void* moduleHandle = nullptr;
