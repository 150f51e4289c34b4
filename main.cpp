#include "app/ui/Application.h"

int main(int argc, char **argv)
{
    Application app(argc, argv);
    return runTalvaro(app);
}
