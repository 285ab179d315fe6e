#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A drive that is slow or hangs: the folder RAIZ passed through FUSE, each call that reaches the
# drive sleeping PAUSA seconds first. Once the folder holds a file named "colgar", the next
# such call never comes back (until the server is killed).
#   unidad_lenta.py RAIZ PAUSA PUNTO -f
import errno
import os
import sys
import time

import fuse

fuse.fuse_python_api = (0, 2)
RAIZ, PAUSA = sys.argv.pop(1), float(sys.argv.pop(1))


def esperar():
    time.sleep(PAUSA)
    while os.path.exists(os.path.join(RAIZ, "colgar")):
        time.sleep(0.1)


class Lenta(fuse.Fuse):
    def r(self, path):
        return os.path.join(RAIZ, path.lstrip("/"))

    def getattr(self, path):
        return os.lstat(self.r(path))

    def readdir(self, path, offset):
        for n in [".", ".."] + os.listdir(self.r(path)):
            yield fuse.Direntry(n)

    def statfs(self):
        return os.statvfs(RAIZ)

    def create(self, path, flags, mode):
        esperar()
        os.close(os.open(self.r(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode & 0o7777))

    def open(self, path, flags):
        esperar()
        os.close(os.open(self.r(path), flags & (os.O_RDONLY | os.O_WRONLY | os.O_RDWR)))

    def read(self, path, size, offset):
        with open(self.r(path), "rb") as f:
            f.seek(offset)
            return f.read(size)

    def write(self, path, buf, offset):
        esperar()
        fd = os.open(self.r(path), os.O_WRONLY)
        try:
            return os.pwrite(fd, buf, offset)
        finally:
            os.close(fd)

    def truncate(self, path, size):
        os.truncate(self.r(path), size)

    def fsync(self, path, datasync):
        esperar()

    def flush(self, path):
        return 0

    def release(self, path, flags):
        return 0

    def chmod(self, path, mode):
        os.chmod(self.r(path), mode)

    def utimens(self, path, ts_acc, ts_mod):
        os.utime(self.r(path), ns=(ts_acc.tv_sec * 10**9 + ts_acc.tv_nsec, ts_mod.tv_sec * 10**9 + ts_mod.tv_nsec))

    def unlink(self, path):
        os.unlink(self.r(path))

    def link(self, origen, destino):
        esperar()
        os.link(self.r(origen), self.r(destino))

    def rename(self, origen, destino):
        esperar()
        os.rename(self.r(origen), self.r(destino))


if __name__ == "__main__":
    servidor = Lenta(dash_s_do="setsingle")
    servidor.parse(errex=1)
    servidor.main()
