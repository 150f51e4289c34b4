#pragma once

#include <sys/uio.h>

// Writes every byte of the pieces, in order, to a blocking descriptor: in one writev when
// the descriptor takes it all, in more after a short write or an interrupted call. The
// pieces are advanced past what was written. False when the descriptor fails (errno
// says how).
bool writeFully(int fd, iovec *pieces, int count);
