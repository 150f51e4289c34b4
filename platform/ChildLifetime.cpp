/*
 * Asks for SIGKILL at parent death, then ends if the parent already died.
 */
#include "platform/ChildLifetime.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void dieWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
}
