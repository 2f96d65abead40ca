// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "standard_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsDevNull(int fd) {
    struct stat of {};
    struct stat null {};
    return fstat(fd, &of) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(of.st_mode) &&
           of.st_rdev == null.st_rdev;
}

// In a child process, with `closed` closed and the other standard
// descriptors on a pipe: after the call each closed one is /dev/null, the
// others still the pipe, and the next file opened gets a number above 2.
// Returns the child's exit status: 0 when all of that holds.
int StatusWith(const std::vector<int>& closed) {
    const pid_t child = fork();
    if (child == 0) {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(10);
        for (int fd = 0; fd <= 2; ++fd)
            dup2(ends[1], fd);
        for (int fd : closed)
            close(fd);
        horavel::ui::OpenClosedStandardStreams();
        for (int fd = 0; fd <= 2; ++fd) {
            const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            if (wasClosed != IsDevNull(fd))
                _exit(20 + fd);
        }
        _exit(open("/dev/null", O_RDONLY) > 2 ? 0 : 30);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreams, EachClosedOneIsOpenedOnDevNullAndTheOthersKept) {
    const std::vector<std::vector<int>> cases = {{}, {2}, {1}, {0}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const auto& closed : cases) {
        SCOPED_TRACE(::testing::PrintToString(closed));
        EXPECT_EQ(StatusWith(closed), 0);
    }
}

} // namespace
