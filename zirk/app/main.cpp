/*
 * Program entry: hands the arguments to zirkMain and returns its result.
 */
#include "app/zirkstartup.h"

int main(int argc, char** argv)
{
    return zirkMain(argc, argv);
}
