// The engine's helper program, started by the program with one end of a local socket as its
// descriptor 3 (see pdf_helper/startup/pdf_helper_program.h).

#include "pdf_helper/font_files/modules_warm_up.h"
#include "pdf_helper/startup/pdf_helper_program.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
        std::fputs("orvalis-pdf-helper: started by Orvalis Viewer only\n", stderr);
        return 2;
    }
    // This program, unlike the program's forked helper, can serve the system's fonts from
    // descriptors it keeps open, for kernels that cannot confine reading by name.
    return servePdfRequests(3, [] { warmUpModulesBeforeLockdown(); });
}
