// HX-MS-Scope: service and visualisation program for the HX-MS laser-light measuring system.
#include "startup.h"

int main(int argc, char **argv) {
    return RunScope(&argc, argv);
}
