// The program's entry.
#include "app/start/app_root.h"

int main(int argc, char** argv)
{
    return paint::run_program(argc, argv);
}
