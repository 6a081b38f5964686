#!/usr/bin/python3
"""A loopback FTP server for the updater's tests.

Serves ROOT to one user on 127.0.0.1 on a free port, prints the port on the first
line of its output, and logs each connection's commands to LOG as "<conn> <COMMAND>"
lines and "<conn> CLOSED" when the connection ends.
Usage: ftpserver.py ROOT USER PASSWORD LOG [OPTION=VALUE ...]
  vanish=NAME  the file NAME is deleted when it is asked for, as if removed after a listing;
  stall=NAME   a request for NAME is answered and then left without data;
  grow=NAME    NAME grows by 8 MiB when its size or data is first asked for (after a listing);
  nosize=1     SIZE is not answered;
  biglist=MIB  a folder listing starts with MIB MiB of lines for other files.
"""
import itertools
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import BufferedIteratorProducer, FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, log = sys.argv[1:5]
options = dict(arg.split("=", 1) for arg in sys.argv[5:] if "=" in arg)
counter = itertools.count(1)
grown = set()


def note(conn, text):
    with open(log, "a") as f:
        f.write("%d %s\n" % (conn, text))


def named(file, option):
    return options.get(option) and os.path.basename(file) == options[option]


def grow(file):
    if named(file, "grow") and file not in grown and os.path.exists(file):
        grown.add(file)
        with open(file, "ab") as f:
            f.write(b"\0" * (8 << 20))


class Handler(FTPHandler):
    def on_connect(self):
        self.conn_id = next(counter)
        note(self.conn_id, "OPEN")

    def on_disconnect(self):
        note(self.conn_id, "CLOSED")

    def pre_process_command(self, line, cmd, arg):
        note(self.conn_id, cmd)
        return super().pre_process_command(line, cmd, arg)

    def ftp_SIZE(self, path):
        if options.get("nosize"):
            self.respond("502 Command not implemented.")
            return None
        grow(path)
        return super().ftp_SIZE(path)

    def ftp_LIST(self, path):
        if not options.get("biglist") or not self.fs.isdir(path):
            return super().ftp_LIST(path)
        real = list(self.fs.format_list(path, sorted(self.fs.listdir(path))))
        line = b"-rw-r--r--   1 owner    group          9 Jan 01 00:00 other.txt\r\n"
        chunk = line * ((64 << 10) // len(line))

        def lines():
            for _ in range(int(options["biglist"]) * (1 << 20) // len(chunk)):
                yield chunk
            for entry in real:
                yield entry if isinstance(entry, bytes) else entry.encode()

        self.push_dtp_data(BufferedIteratorProducer(lines()), isproducer=True, cmd="LIST")
        return path

    def ftp_RETR(self, file):
        grow(file)
        if named(file, "vanish") and os.path.exists(file):
            os.remove(file)
        if named(file, "stall"):
            self.respond("150 File status okay. About to open data connection.")
            return None
        return super().ftp_RETR(file)


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
Handler.authorizer = authorizer
Handler.passive_ports = None
Handler.auth_failed_timeout = 0.05  # a refused log-on answers at once
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever(handle_exit=True)
