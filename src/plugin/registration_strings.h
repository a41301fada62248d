// The strings of the plugin's version resource, read by the Windows resource compiler and by
// the Unix registration alike: plain macros, all the resource compiler understands.
#pragma once

#define OVREL_COMPANY_NAME "Ovrel"
#define OVREL_FILE_DESCRIPTION "Ovrel SignPlugin "
#define OVREL_FILE_EXTENTS "sig"
#define OVREL_FILE_OPEN_NAME "Ovrel signature template"
#define OVREL_INTERNAL_NAME "ovrel-sign-plugin"
#define OVREL_LEGAL_COPYRIGHT "Copyright (C) Ovrel"
#define OVREL_MIME_TYPE "application/ovrel-sign-plugin"
#define OVREL_PRODUCT_NAME "Ovrel SignPlugin "
#if defined(_WIN32) || defined(RC_INVOKED)
#define OVREL_ORIGINAL_FILENAME "ovrel-sign-plugin.dll"
#else
#define OVREL_ORIGINAL_FILENAME "libovrel-sign-plugin.so"
#endif
