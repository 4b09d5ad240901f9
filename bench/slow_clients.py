#!/usr/bin/env python3
"""Slow clients: COUNT connections to 127.0.0.1:PORT that each send one byte
of a request head every INTERVAL seconds and never finish it.  Measures how
long the server keeps each one open and prints a summary line:

  slow: opened N, closed by the server M, open at the end K, close time
        min/median/max S s, refused R

Bounded: gives up after MAX seconds (default 40) and closes what is left.
    bench/slow_clients.py PORT [COUNT] [INTERVAL] [MAX]
"""
import selectors
import socket
import statistics
import sys
import time

HEAD = b"GET /start/ HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slow\r\nX-Pad: " + b"a" * 200


def main():
    port = int(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    interval = float(sys.argv[3]) if len(sys.argv) > 3 else 3.0
    limit = float(sys.argv[4]) if len(sys.argv) > 4 else 40.0

    sel = selectors.DefaultSelector()
    conns = {}  # socket -> [opened at, bytes sent]
    refused = 0
    for _ in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.settimeout(5)
        try:
            s.connect(("127.0.0.1", port))
        except OSError:
            refused += 1
            s.close()
            continue
        s.setblocking(False)
        conns[s] = [time.monotonic(), 0]
        sel.register(s, selectors.EVENT_READ)
    opened = len(conns)
    print(f"slow: {opened} connections open", flush=True)

    closed = []  # seconds from open to the server's close
    start = time.monotonic()
    next_send = start
    while conns and time.monotonic() - start < limit:
        now = time.monotonic()
        if now >= next_send:
            for s, st in list(conns.items()):
                if st[1] < len(HEAD):
                    try:
                        s.send(HEAD[st[1]:st[1] + 1])
                        st[1] += 1
                    except OSError:
                        pass  # the close shows up as readable below
            next_send = now + interval
        timeout = max(0.0, min(next_send, start + limit) - time.monotonic())
        for key, _ in sel.select(timeout):
            s = key.fileobj
            try:
                data = s.recv(4096)
            except (ConnectionResetError, BrokenPipeError):
                data = b""
            except BlockingIOError:
                continue
            if data:
                continue  # an answer (there should be none): wait for the close
            closed.append(time.monotonic() - conns[s][0])
            sel.unregister(s)
            s.close()
            del conns[s]
    left = len(conns)
    for s in conns:
        s.close()
    if closed:
        print(f"slow: opened {opened}, closed by the server {len(closed)}, open at the end {left}, "
              f"close time min/median/max {min(closed):.2f}/{statistics.median(closed):.2f}/{max(closed):.2f} s, "
              f"refused {refused}")
    else:
        print(f"slow: opened {opened}, closed by the server 0, open at the end {left}, refused {refused}")


if __name__ == "__main__":
    main()
