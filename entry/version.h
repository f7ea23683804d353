// Version and vendor strings of the module's factory and class entries.
#pragma once

#define VASTOR_VERSION_STR "2.0.0.0"
#define VASTOR_VENDOR "Quillo"
#define VASTOR_URL "https://www.quillo-audio.example"
#define VASTOR_EMAIL "mailto:sales@quillo-audio.example"
