#include "platform/WriteFully.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>

bool writeFully(int fd, iovec *pieces, int count)
{
    for (;;) {
        while (count > 0 && pieces->iov_len == 0) {
            ++pieces;
            --count;
        }
        if (count == 0)
            return true;
        const ssize_t put = ::writev(fd, pieces, std::min(count, IOV_MAX));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = EIO; // nothing taken of a non-empty write: it would never end
            return false;
        }
        auto written = std::size_t(put);
        while (written >= pieces->iov_len) { // a whole piece (put never exceeds what is left)
            written -= pieces->iov_len;
            pieces->iov_len = 0;
            if (--count == 0)
                return true;
            ++pieces;
        }
        pieces->iov_base = static_cast<char *>(pieces->iov_base) + written;
        pieces->iov_len -= written;
    }
}
