"""A loopback SMTP server that takes a whole message and then never answers its final dot.

With "--late SECONDS" it answers every command, the final dot included, but each reply that
many seconds late.

Listens on 127.0.0.1 on a free port and prints that port on the first line of its output.
"""
import socket
import sys
import threading
import time


LATE = None


def reply(conn, text):
    if LATE is not None:
        time.sleep(LATE)
    conn.sendall(text)


def serve(conn):
    f = conn.makefile("rb")
    reply(conn, b"220 stall.test ESMTP\r\n")
    in_data = False
    while True:
        line = f.readline()
        if not line:
            return
        if in_data:
            if line in (b".\r\n", b".\n"):
                if LATE is None:
                    time.sleep(3600)   # the reply to the message never comes
                    return
                in_data = False
                reply(conn, b"250 queued\r\n")
            continue
        verb = line.strip().split(b" ")[0].upper()
        if verb in (b"EHLO", b"HELO"):
            reply(conn, b"250 stall.test\r\n")
        elif verb == b"DATA":
            reply(conn, b"354 go ahead\r\n")
            in_data = True
        elif verb == b"QUIT":
            reply(conn, b"221 bye\r\n")
            return
        else:
            reply(conn, b"250 OK\r\n")


def main():
    global LATE
    if len(sys.argv) == 3 and sys.argv[1] == "--late":
        LATE = float(sys.argv[2])
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    print(s.getsockname()[1], flush=True)
    while True:
        conn, _ = s.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
