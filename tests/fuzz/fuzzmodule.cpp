// The module handle that the SDK's module entry normally defines; a fuzz
// program is no plug-in module, so it has none.

void* moduleHandle = nullptr;
