# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""A read-only view of a folder through FUSE whose every open and read takes
as long as a slow network share's, or stalls: the sound tests' stand-in for
a file system that can hold whoever reads from it.

    /usr/bin/python3 slow_fs.py SOURCE MOUNTPOINT CONTROL

CONTROL is a folder: its file "delay" holds the seconds each open and read
waits (0 when missing), and while its file "stall" exists every open and
read waits for it to go. Every read reaches the file system (direct_io), as
the page cache would hide repeated ones. Ends when unmounted
(fusermount3 -u MOUNTPOINT); remove "stall" first, or the unmount waits.
"""

import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class SlowFs(Operations):
    def __init__(self, source, control):
        self.source, self.control = source, control

    def _wait(self):
        try:
            with open(os.path.join(self.control, "delay")) as f:
                time.sleep(float(f.read().strip() or 0))
        except (OSError, ValueError):
            pass
        while os.path.exists(os.path.join(self.control, "stall")):
            time.sleep(0.05)

    def _path(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        return {k: getattr(st, k) for k in ("st_mode", "st_size", "st_nlink", "st_uid", "st_gid",
                                            "st_atime", "st_mtime", "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        self._wait()
        return os.open(self._path(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        self._wait()
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0


if __name__ == "__main__":
    source, mountpoint, control = sys.argv[1:4]
    FUSE(SlowFs(source, control), mountpoint, foreground=True, ro=True, direct_io=True,
         nothreads=False)
