/*
 * Starts the program: if runCommandLine returns a status, the program exits with it; only
 * otherwise is the Application built and run.
 */
#include "render/RenderCommandLine.h"
#include "ui/Application.h"

int main(int argc, char **argv)
{
    if (const std::optional<int> status = runCommandLine(argc, argv))
        return *status;
    Application app(argc, argv);
    return runTalvaro(app);
}
