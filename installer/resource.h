// Resource identifiers of the installer executable.
#pragma once

#define IDI_APP 131
#define IDR_SKIN_ZIP 130
