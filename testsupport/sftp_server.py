"""A throw-away SFTP server for the tests (python3-asyncssh): one user on a temporary root
folder, on 127.0.0.1.

usage: sftp_server.py ROOT USER PASSWORD HOST_KEY LOG [--authorized-keys FILE]
                      [--refuse NAME]... [--drop NAME]... [--full NAME]...
                      [--no-posix-rename] [--cut-after-rename NAME]... [--stall NAME]...

HOST_KEY is the server's private host key (OpenSSH format). The user logs in with PASSWORD, or
with a key listed in --authorized-keys. Paths are seen from ROOT, which is also the login
folder. Renaming onto an existing name fails, as the plain SFTP (version 3) rename of OpenSSH's
sftp-server does; the posix-rename extension replaces it.

--refuse NAME answers the opening of any file called NAME for writing with "permission
denied"; --drop NAME takes the first bytes of such a file and then cuts the connection, as a
server that goes away in the middle of a transfer; --full NAME answers the writes of such a file
with a failure after the first bytes, as a full disk does.

--no-posix-rename leaves posix-rename@openssh.com out of the extensions offered, as servers
other than OpenSSH's do. --cut-after-rename NAME cuts the connection right after a rename of a
file called NAME has been done (the live file moved aside, before the new one comes in), once
per NAME, so that the next run can repair.
--stall NAME stops answering once the first bytes of a file called NAME arrived, once per
NAME.

Prints "PORT <n>" on stdout once it listens. Appends one line per request to LOG ("OPEN
/www/x", "RENAME /a /b", "REMOVE /a", "AUTH password bob", "AUTH publickey bob"). It ends
with the test (see test_server.py).
"""

import asyncio
import os
import warnings

warnings.simplefilter("ignore")
import asyncssh  # noqa: E402

import test_server  # noqa: E402

parser = test_server.arguments("host_key")
parser.add_argument("--authorized-keys")
parser.add_argument("--no-posix-rename", action="store_true")
parser.add_argument("--cut-after-rename", action="append", default=[])
parser.add_argument("--stall", action="append", default=[])
args = parser.parse_args()
if args.no_posix_rename:
    asyncssh.sftp.SFTPServerHandler._extensions = [
        ext for ext in asyncssh.sftp.SFTPServerHandler._extensions if ext[0] != b"posix-rename@openssh.com"]
log = test_server.EventLog(args.log_path)
# Each --cut-after-rename and --stall happens once, so that the next run gets through.
cut_done = set()
stall_done = set()


def text(path):
    return path.decode("utf-8", "backslashreplace") if isinstance(path, bytes) else str(path)


class Server(asyncssh.SSHServer):
    def connection_made(self, conn):
        self.conn = conn

    def begin_auth(self, username):
        return True

    def password_auth_supported(self):
        return True

    def validate_password(self, username, password):
        ok = username == args.user and password == args.password
        log("AUTH password %s %s" % (username, "ok" if ok else "refused"))
        return ok

    def public_key_auth_supported(self):
        return bool(args.authorized_keys)

    def validate_public_key(self, username, key):
        # Asked once per key the client offers; asyncssh then checks the client's signature.
        with open(args.authorized_keys, "rb") as keys:
            allowed = [asyncssh.import_public_key(line) for line in keys.read().splitlines() if line.strip()]
        ok = username == args.user and any(key == other for other in allowed)
        log("AUTH publickey %s %s" % (username, "ok" if ok else "refused"))
        return ok


class Broken(Exception):
    pass


class FileWrapper:
    """An open file that misbehaves as its name's quirk says."""

    def __init__(self, file, name, conn):
        self.file, self.name, self.conn, self.written = file, name, conn, 0

    def write(self, data, offset):
        if self.written > 0 and self.name in args.drop:
            log("DROP " + self.name)
            self.conn.abort()
            raise asyncssh.SFTPConnectionLost("cut")
        if self.written > 0 and self.name in args.stall and self.name not in stall_done:
            stall_done.add(self.name)
            log("STALL " + self.name)
            return asyncio.sleep(3600)
        if self.written > 0 and self.name in args.full:
            log("FULL " + self.name)
            raise asyncssh.SFTPFailure("No space left on device")
        self.file.seek(offset)
        self.file.write(data)
        self.written += len(data)


class SFTPServer(asyncssh.SFTPServer):
    def __init__(self, chan):
        super().__init__(chan, chroot=args.root.encode())
        self.conn = chan.get_connection()

    def open(self, path, pflags, attrs):
        name = os.path.basename(text(path))
        writing = bool(pflags & (asyncssh.FXF_WRITE | asyncssh.FXF_CREAT))
        log("OPEN %s %s" % ("write" if writing else "read", text(path)))
        if writing and name in args.refuse:
            raise asyncssh.SFTPPermissionDenied("Permission denied")
        file = super().open(path, pflags, attrs)
        return FileWrapper(file, name, self.conn) if writing else file

    def read(self, file_obj, offset, size):
        return super().read(file_obj.file if isinstance(file_obj, FileWrapper) else file_obj, offset, size)

    def write(self, file_obj, offset, data):
        if isinstance(file_obj, FileWrapper):
            return file_obj.write(data, offset)
        return super().write(file_obj, offset, data)

    def close(self, file_obj):
        return super().close(file_obj.file if isinstance(file_obj, FileWrapper) else file_obj)

    def fstat(self, file_obj):
        return super().fstat(file_obj.file if isinstance(file_obj, FileWrapper) else file_obj)

    def fsetstat(self, file_obj, attrs):
        return super().fsetstat(file_obj.file if isinstance(file_obj, FileWrapper) else file_obj, attrs)

    def rename(self, oldpath, newpath):
        log("RENAME %s %s" % (text(oldpath), text(newpath)))
        result = super().rename(oldpath, newpath)
        name = os.path.basename(text(oldpath))
        if name in args.cut_after_rename and name not in cut_done:
            cut_done.add(name)
            log("CUT " + name)
            self.conn.abort()
        return result

    def posix_rename(self, oldpath, newpath):
        log("POSIX-RENAME %s %s" % (text(oldpath), text(newpath)))
        return super().posix_rename(oldpath, newpath)

    def remove(self, path):
        log("REMOVE " + text(path))
        return super().remove(path)


async def start():
    server = await asyncssh.create_server(
        Server, "127.0.0.1", 0, server_host_keys=[args.host_key], sftp_factory=SFTPServer,
        allow_scp=False, login_timeout=20)
    test_server.announce_port(server.sockets[0].getsockname()[1])


def main():
    test_server.end_with_the_test()
    loop = asyncio.new_event_loop()
    loop.run_until_complete(start())
    loop.run_forever()


main()
