#!/usr/bin/env python3
"""Hostile clients on the loopback, bounded in time and count.

  bench/abuse_clients.py bodies PORT PID [COUNT] [ADDRESSES]
      COUNT (120) clients at once, from ADDRESSES (8) loopback addresses
      127.0.0.2 upwards, each post a 1 MiB urlencoded body of one-letter
      fields ("a&a&a..."), to /start/, /planer/ and a path that is not found
      in turn; the last byte of every body waits until all the rest is sent.
      Then the same with the largest body each of them accepts.  Prints the
      server's peak resident set (VmHWM) after each round and the answers.

  bench/abuse_clients.py idle PORT [COUNT] [ADDRESSES]
      COUNT (1100) keep-alive connections, from ADDRESSES (1) loopback
      addresses 127.0.0.2 upwards, each asks for /start/ once and then holds
      its socket open; meanwhile a client on 127.0.0.1 asks for /start/ 20
      times on fresh connections.  Prints how many sockets were answered and
      still held, and that client's latencies.
"""
import resource
import socket
import statistics
import sys
import threading
import time

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def vm(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def read_status(s, timeout):
    s.settimeout(timeout)
    data = b""
    try:
        while b"\r\n" not in data:
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    line = data.split(b"\r\n", 1)[0].decode("latin-1")
    parts = line.split()
    return int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0


def bodies(port, pid, count, requests, addresses):
    """COUNT clients at once, client i sending requests[i % len]: (path, type, body)."""
    before = vm(pid, "VmRSS")
    ready = threading.Barrier(count + 1)
    answers = {}
    lock = threading.Lock()

    def client(i):
        path, ctype, body = requests[i % len(requests)]
        status = 0
        s = socket.socket()
        s.settimeout(60)
        try:
            s.bind((f"127.0.0.{2 + i % addresses}", 0))
            s.connect(("127.0.0.1", port))
            head = (f"POST {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: {ctype}\r\n"
                    f"Content-Length: {len(body)}\r\n\r\n").encode()
            try:
                s.sendall(head + body[:-1])
            except OSError:
                pass
            try:
                ready.wait(60)
            except threading.BrokenBarrierError:
                pass
            try:
                s.sendall(body[-1:])
            except OSError:
                pass
            status = read_status(s, 60)
        except OSError:
            pass
        finally:
            s.close()
        with lock:
            key = (path, ctype.split(";")[0], len(body), status)
            answers[key] = answers.get(key, 0) + 1

    threads = [threading.Thread(target=client, args=(i,)) for i in range(count)]
    start = time.monotonic()
    for t in threads:
        t.start()
    try:
        ready.wait(120)
    except threading.BrokenBarrierError:
        pass
    for t in threads:
        t.join(120)
    took = time.monotonic() - start
    peak = vm(pid, "VmHWM")
    print(f"bodies: {count} clients at once from {addresses} addresses; server RSS before {before // 1024} MB, "
          f"peak so far {peak // 1024} MB; {took:.1f} s")
    for (path, ctype, size, status), n in sorted(answers.items()):
        print(f"  {n:4d} x POST {path} {ctype} {size} B: {status or 'no answer'}")
    return peak


MIB = 1 << 20
URLENCODED = "application/x-www-form-urlencoded"


def hostile_fields():
    body = (b"a&" * (MIB // 2))[:MIB]
    return [(p, URLENCODED, body) for p in ("/start/", "/planer/", "/nie-ma/")]


def at_the_limits():
    # The most each route lets through: a form of 256 pairs just under
    # 128 KiB where forms are read, a 1 MiB body of another type elsewhere.
    value = b"x" * (128 * 1024 // 256 - 8)
    form = b"&".join(b"p%03d=" % i + value for i in range(256))
    text = b"t" * MIB
    return [("/planer/", URLENCODED, form), ("/start/", "text/plain", text), ("/nie-ma/", "text/plain", text)]


def idle(port, count, addresses):
    held = []
    answered = 0
    refused = 0
    for i in range(count):
        src = f"127.0.0.{2 + i % addresses}"
        s = socket.socket()
        s.settimeout(2)
        try:
            s.bind((src, 0))
            s.connect(("127.0.0.1", port))
            s.sendall(b"GET /start/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        except OSError:
            refused += 1
            s.close()
            continue
        held.append(s)
    # Read the answers (any whole status line counts); keep the sockets.
    for s in held:
        st = read_status(s, 0.2 if answered > 64 else 2)
        if st == 200:
            answered += 1
    print(f"idle: {count} sockets from {addresses} address(es): {answered} answered 200, {refused} refused at connect",
          flush=True)
    time.sleep(1)
    times = []
    probing = time.monotonic()
    for _ in range(20):
        if time.monotonic() - probing > 40:
            break  # bounded: a starved server gets no more tries
        t0 = time.monotonic()
        st = 0
        try:
            c = socket.create_connection(("127.0.0.1", port), timeout=35)
            c.sendall(b"GET /start/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
            st = read_status(c, max(1, 40 - (time.monotonic() - probing)))
            c.close()
        except OSError:
            pass
        times.append((time.monotonic() - t0) * 1000 if st == 200 else float("inf"))
        time.sleep(0.1)
    alive = 0
    for s in held:
        try:
            s.setblocking(False)
            if s.recv(1, socket.MSG_PEEK) == b"":
                continue
        except BlockingIOError:
            alive += 1
            continue
        except OSError:
            continue
    finite = [t for t in times if t != float("inf")]
    worst = max(times)
    print(f"idle: /start/ from 127.0.0.1: {len(finite)}/{len(times)} answered, median "
          f"{statistics.median(finite) if finite else float('inf'):.1f} ms, max {worst:.1f} ms; "
          f"{alive} hostile sockets still open")
    for s in held:
        s.close()
    return worst


def main():
    mode = sys.argv[1]
    if mode == "bodies":
        port, pid = int(sys.argv[2]), int(sys.argv[3])
        count = int(sys.argv[4]) if len(sys.argv) > 4 else 120
        addresses = int(sys.argv[5]) if len(sys.argv) > 5 else 8
        print("hostile: 1 MiB of one-letter fields, a&a&a...")
        peak = bodies(port, pid, count, hostile_fields(), addresses)
        print(f"PEAK_MB {peak // 1024}")
        print("at the limits: the largest body each route accepts")
        peak = bodies(port, pid, count, at_the_limits(), addresses)
        print(f"LIMITS_PEAK_MB {peak // 1024}")
    elif mode == "idle":
        worst = idle(int(sys.argv[2]), int(sys.argv[3]) if len(sys.argv) > 3 else 1100,
                     int(sys.argv[4]) if len(sys.argv) > 4 else 1)
        print(f"WORST_MS {worst:.1f}")


if __name__ == "__main__":
    main()
