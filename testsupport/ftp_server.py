"""A throw-away FTP server for the tests: one user on a temporary root folder, on 127.0.0.1.

usage: ftp_server.py ROOT USER PASSWORD LOG [--refuse NAME]... [--refuse-reply TEXT] [--full NAME]... [--drop NAME]...
                     [--slow NAME]... [--stall NAME]... [--no-active | --silent-active]

A file NAME also stands for its temporary upload name, NAME.velmora-part.
--refuse NAME answers every STOR of a file called NAME with "553 Not allowed here." (or with
--refuse-reply TEXT); --full NAME
with "552 Insufficient storage space."; --drop NAME takes the first bytes of such a file and
then closes the connection, as a server that goes away in the middle of a transfer; --slow NAME
waits 0.4 s before it takes such a file; --stall NAME never answers its STOR. --no-active
refuses PORT and EPRT ("500"); --silent-active accepts them but never connects, as a router that
drops active-mode data connections.

Prints "PORT <n>" on stdout once it listens. Appends "CMD <command line>" to LOG for every
command it receives (passwords masked), before it answers it, so a client that has its answer
finds the line logged. It ends with the test (see test_server.py).
"""

import os
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

import test_server

parser = test_server.arguments()
parser.add_argument("--slow", action="append", default=[])
parser.add_argument("--refuse-reply", default="553 Not allowed here.")
parser.add_argument("--stall", action="append", default=[])
parser.add_argument("--no-active", action="store_true")
parser.add_argument("--silent-active", action="store_true")
args = parser.parse_args()
log = test_server.EventLog(args.log_path)


def file_name(path):
    name = os.path.basename(path or "")
    return name[: -len(".velmora-part")] if name.endswith(".velmora-part") else name


class DroppingDTP(DTPHandler):
    def handle_read(self):
        super().handle_read()
        name = file_name(getattr(self.file_obj, "name", ""))
        if name in args.drop and self.tot_bytes_received > 0:
            log("DROP " + name)
            self.cmd_channel.close()

    handle_read_event = handle_read


class Handler(FTPHandler):
    auth_failed_timeout = 0.05
    dtp_handler = DroppingDTP

    def pre_process_command(self, line, cmd, arg):
        log("CMD " + ("PASS ***" if cmd == "PASS" else line))
        return super().pre_process_command(line, cmd, arg)

    def ftp_PORT(self, line):
        return self.active_mode(line, super().ftp_PORT)

    def ftp_EPRT(self, line):
        return self.active_mode(line, super().ftp_EPRT)

    def active_mode(self, line, accept):
        if args.no_active:
            self.respond("500 Active mode is not allowed here.")
        elif args.silent_active:
            self.silent_data = True
            self.respond("200 Active data connection established.")
        else:
            accept(line)

    def ftp_STOR(self, file, mode="w"):
        name = file_name(file)
        if getattr(self, "silent_data", False) and self.data_channel is None:
            self.silent_data = False
            self.respond("150 File status okay. About to open data connection.")
            return None
        if name in args.refuse:
            self.respond(args.refuse_reply)
            return None
        if name in args.full:
            self.respond("552 Insufficient storage space.")
            return None
        if name in args.stall:
            log("STALL " + name)
            return None
        if name in args.slow:
            time.sleep(0.4)
        return super().ftp_STOR(file, mode)


def main():
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Handler)
    test_server.end_with_the_test()
    test_server.announce_port(server.address[1])
    server.serve_forever(timeout=0.2, handle_exit=False)


main()
