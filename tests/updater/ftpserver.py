#!/usr/bin/python3
"""A loopback FTP server for the updater's tests.

Serves ROOT to one user on 127.0.0.1 on a free port, prints the port on the first
line of its output, and logs each connection's commands to LOG as "<conn> <COMMAND>"
lines and "<conn> CLOSED" when the connection ends.
Usage: ftpserver.py ROOT USER PASSWORD LOG [VANISH [STALL]]
A file named VANISH is deleted when it is asked for, as if removed after a listing;
a request for a file named STALL is answered and then left without data.
"""
import itertools
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, log = sys.argv[1:5]
vanish = sys.argv[5] if len(sys.argv) > 5 and sys.argv[5] else None
stall = sys.argv[6] if len(sys.argv) > 6 else None
counter = itertools.count(1)


def note(conn, text):
    with open(log, "a") as f:
        f.write("%d %s\n" % (conn, text))


class Handler(FTPHandler):
    def on_connect(self):
        self.conn_id = next(counter)
        note(self.conn_id, "OPEN")

    def on_disconnect(self):
        note(self.conn_id, "CLOSED")

    def pre_process_command(self, line, cmd, arg):
        note(self.conn_id, cmd)
        return super().pre_process_command(line, cmd, arg)

    def ftp_RETR(self, file):
        if vanish and os.path.basename(file) == vanish and os.path.exists(file):
            os.remove(file)
        if stall and os.path.basename(file) == stall:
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
