// Loads each library named on its command line by its name alone, as the installer's own loads do, and
// exits with the number of them that did not load. Started from a folder of planted libraries, it shows
// that a planted library which is found does load and leaves its marker.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    int nFailed = 0;
    for (int i = 1; i < argc; ++i) {
        if (::LoadLibraryW(argv[i]) == nullptr) ++nFailed;
    }
    return nFailed;
}
