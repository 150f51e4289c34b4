#include "app/ui/Application.h"
#include "app/ui/RenderCommandLine.h"

int main(int argc, char **argv)
{
    if (const std::optional<int> status = runCommandLine(argc, argv))
        return *status;
    Application app(argc, argv);
    return runTalvaro(app);
}
