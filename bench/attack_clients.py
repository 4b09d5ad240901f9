#!/usr/bin/env python3
"""Attacks of an attacker with a few loopback addresses and a free account,
each beside a normal user, bounded in time and count (127.0.0.0/8 only).

  bench/attack_clients.py logins PORT SECS
      96 keep-alive connections from 127.0.0.2-4 log in to the attacker's own
      account "napastnik" with its right password back to back for SECS;
      meanwhile 58 logins of the user "ofiara", each from its own address
      (127.0.1.N), spread over the flood.  Prints how many of hers got in and
      her login latency.
  bench/attack_clients.py heads PORT SECS ADDRESSES COOKIE
      1,100 connections from ADDRESSES loopback addresses (127.0.3.N), each
      sending a head line every 0.5 s (a fresh connection when one is
      closed), for SECS; meanwhile the normal user's /wypisz/ on fresh
      connections.  Prints her latency.
  bench/attack_clients.py lockout PORT
      the owner "wlasciciel" logs in from 127.0.2.1 (keeping every cookie),
      10 wrong guesses from 127.0.2.2, then the owner from a new address.
  bench/attack_clients.py crosssite PORT COOKIE
      a form posted to /logowanie by another site's page with the user's
      cookie; then whether her session still opens /konto/.
  bench/attack_clients.py children PORT PID SECS
      every hashing child of the server killed, then 60 logins at once (of
      "lifter1".. with ofiara's password, each from its own address), twice,
      SECS apart; the server's resident set sampled meanwhile; the hashing
      children alive after 15 more logins.
  bench/attack_clients.py quotas PORT COOKIE
      60 simultaneous plan adds at 195 of 200 rows and 40 simultaneous
      measurement posts; prints the answers (the rows are counted by the
      script) and the user's /wypisz/ latency meanwhile.
Every mode ends with a line "P99_MS N" (the normal user's p99, or 0).
"""
import asyncio
import http.client
import os
import resource
import statistics
import sys
import threading
import time
import urllib.parse

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def pct(values, p):
    if not values:
        return 0.0
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100 * (len(v) - 1))))]


def ask(port, method, path, source="127.0.0.1", cookie="", form=None, headers=None, timeout=30):
    """One request on a fresh connection: (status, Set-Cookie values, body, ms)."""
    h = dict(headers or {})
    body = None
    if cookie:
        h["Cookie"] = cookie
    if form is not None:
        body = urllib.parse.urlencode(form)
        h["Content-Type"] = "application/x-www-form-urlencoded"
    t0 = time.monotonic()
    try:
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout, source_address=(source, 0))
        c.request(method, path, body=body, headers=h)
        r = c.getresponse()
        data = r.read().decode("utf-8", "replace")
        cookies = [v for k, v in r.getheaders() if k.lower() == "set-cookie"]
        status = r.status
        c.close()
    except OSError:
        return 0, [], "", (time.monotonic() - t0) * 1000
    return status, cookies, data, (time.monotonic() - t0) * 1000


def jar(cookies):
    return "; ".join(c.split(";", 1)[0] for c in cookies if "=;" not in c.split(";", 1)[0] + ";")


def logged_in(status, cookies, body):
    return status == 200 and any(c.startswith("logowanie=") and not c.startswith("logowanie=;") for c in cookies)


def report(name, ms):
    if ms:
        print(f"{name}: {len(ms)} requests, p50 {statistics.median(ms):.0f} ms, p99 {pct(ms, 99):.0f} ms, "
              f"max {max(ms):.0f} ms")
    print(f"P99_MS {pct(ms, 99):.0f}")


def logins(port, secs):
    stop = time.monotonic() + secs
    sent = [0]
    lock = threading.Lock()

    def attacker(source):
        c = None
        body = urllib.parse.urlencode({"Login": "napastnik", "Haslo": "haslo-napastnik"})
        while time.monotonic() < stop:
            try:
                if c is None:
                    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30, source_address=(source, 0))
                c.request("POST", "/logowanie", body=body,
                          headers={"Content-Type": "application/x-www-form-urlencoded"})
                c.getresponse().read()
                with lock:
                    sent[0] += 1
            except (OSError, http.client.HTTPException):
                c = None
                time.sleep(0.05)

    threads = [threading.Thread(target=attacker, args=(f"127.0.0.{2 + i % 3}",)) for i in range(96)]
    for t in threads:
        t.start()
    time.sleep(1)  # the flood is on
    ms, ok, wrong, limited = [], 0, 0, 0
    for n in range(58):
        if time.monotonic() > stop - 0.5:
            break
        st, ck, body, t = ask(port, "POST", "/logowanie", f"127.0.1.{n + 1}",
                              form={"Login": "ofiara", "Haslo": "haslo-ofiara"})
        ms.append(t)
        if logged_in(st, ck, body):
            ok += 1
        elif "Zbyt wiele prób" in body or "zbyt obciążony" in body:
            limited += 1
        else:
            wrong += 1
        time.sleep(max(0.0, (secs - 1.5) / 58 - t / 1000))
    for t in threads:
        t.join()
    print(f"attacker's logins answered: {sent[0]}")
    print(f"her logins: {ok} of {len(ms)} in, {wrong} answered as a wrong password, {limited} refused as busy")
    report("her login", ms)


async def dripper(port, source, stop, counts):
    while time.monotonic() < stop:
        try:
            r, w = await asyncio.wait_for(
                asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0)), timeout=5)
        except (OSError, asyncio.TimeoutError):
            counts["refused"] += 1
            await asyncio.sleep(0.5)
            continue
        counts["connections"] += 1
        try:
            w.write(b"GET /start/ HTTP/1.1\r\nHost: x\r\n")
            await w.drain()
            while time.monotonic() < stop:
                await asyncio.sleep(0.5)
                if r.at_eof():
                    break
                w.write(b"X-Kropla: 1\r\n")
                await w.drain()
        except OSError:
            pass
        finally:
            w.close()
    return


def heads(port, secs, addresses, cookie):
    counts = {"connections": 0, "refused": 0}
    stop = time.monotonic() + secs

    async def flood():
        await asyncio.gather(*(dripper(port, f"127.0.3.{1 + i % addresses}", stop, counts) for i in range(1100)))

    t = threading.Thread(target=lambda: asyncio.run(flood()))
    t.start()
    time.sleep(3)  # every dripper connected or waiting
    ms = []
    while time.monotonic() < stop - 1:
        st, _, _, took = ask(port, "GET", "/wypisz/", cookie=cookie, timeout=30)
        ms.append(took if st == 200 else max(took, 30000))
        time.sleep(0.1)
    t.join()
    print(f"dripping connections opened: {counts['connections']}")
    report("her /wypisz/", ms)


def lockout(port):
    st, ck, body, _ = ask(port, "POST", "/logowanie", "127.0.2.1", form={"Login": "wlasciciel", "Haslo": "haslo-wlasciciel"})
    owner = jar(ck)
    print(f"the owner at home: {'in' if logged_in(st, ck, body) else 'refused'}, cookies kept: "
          f"{', '.join(c.split('=')[0] for c in owner.split('; ') if c)}")
    for i in range(10):
        ask(port, "POST", "/logowanie", "127.0.2.2", form={"Login": "wlasciciel", "Haslo": f"zgaduje {i}"})
    # Only the device mark travels: the session is another matter.
    mark = "; ".join(c for c in owner.split("; ") if c and not c.startswith("logowanie="))
    st, ck, body, t = ask(port, "POST", "/logowanie", "127.0.2.9", cookie=mark,
                          form={"Login": "wlasciciel", "Haslo": "haslo-wlasciciel"})
    print(f"after 10 guesses, the owner from a new address: {'in' if logged_in(st, ck, body) else 'refused'}")
    st, ck, body, t2 = ask(port, "POST", "/logowanie", "127.0.2.10",
                           form={"Login": "wlasciciel", "Haslo": "haslo-wlasciciel"})
    print(f"and a browser without the mark from another new address: {'in' if logged_in(st, ck, body) else 'refused'}")
    report("the owner's login", [t, t2])


def crosssite(port, cookie):
    st, ck, body, t = ask(port, "POST", "/logowanie", cookie=cookie, form={"Login": "x", "Haslo": "y"},
                          headers={"Origin": "http://zly.example", "Sec-Fetch-Site": "cross-site"})
    print(f"cross-site post to /logowanie: status {st}, Set-Cookie {ck if ck else 'none'}")
    st, _, body, t2 = ask(port, "GET", "/konto/", cookie=cookie)
    print(f"her session afterwards: {'alive' if 'ofiara' in body else 'ended'}")
    report("her requests", [t, t2])


def descendants(pid):
    kids = {}
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            with open(f"/proc/{p}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            kids.setdefault(ppid, []).append(int(p))
        except (OSError, ValueError, IndexError):
            pass
    out, todo = [], [pid]
    while todo:
        for k in kids.get(todo.pop(), []):
            out.append(k)
            todo.append(k)
    return out, kids


def hashers(pid):
    """The server's live descendants that have none of their own: the hashing children."""
    all_, kids = descendants(pid)
    live = []
    for p in all_:
        try:
            with open(f"/proc/{p}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if state != "Z" and not kids.get(p):
            live.append(p)
    return live


def rss(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    return 0


def children(port, pid, secs):
    before = hashers(pid)
    for p in before:
        os.kill(p, 9)
    time.sleep(0.3)
    print(f"hashing children killed: {len(before)}, server {rss(pid)} MB")
    peak = [rss(pid)]
    sampling = [True]

    def sample():
        while sampling[0]:
            peak[0] = max(peak[0], rss(pid))
            time.sleep(0.02)

    s = threading.Thread(target=sample)
    s.start()
    ms = []
    ok = [0]
    lock = threading.Lock()

    def one(n):
        st, ck, body, t = ask(port, "POST", "/logowanie", f"127.0.4.{n + 1}",
                              form={"Login": f"lifter{n + 1}", "Haslo": "haslo-ofiara"}, timeout=60)
        with lock:
            ms.append(t)
            ok[0] += logged_in(st, ck, body)

    for round_ in range(2):
        ts = [threading.Thread(target=one, args=(n + 60 * round_,)) for n in range(60)]
        for t in ts:
            t.start()
        for t in ts:
            t.join()
        if round_ == 0:
            time.sleep(secs)
    sampling[0] = False
    s.join()
    print(f"120 logins of 120 lifters: {ok[0]} in; server peak {peak[0]} MB")
    time.sleep(1)
    for n in range(15):
        ask(port, "POST", "/logowanie", f"127.0.5.{n + 1}", form={"Login": "ofiara", "Haslo": "haslo-ofiara"})
    print(f"hashing children alive after 15 more logins: {len(hashers(pid))}")
    report("a login", ms)


def quotas(port, cookie):
    ms = []
    watching = [True]

    def watch():
        while watching[0]:
            _, _, _, t = ask(port, "GET", "/wypisz/", cookie=cookie)
            ms.append(t)
            time.sleep(0.02)

    w = threading.Thread(target=watch)
    w.start()

    def burst(n, path, form):
        """n posts connected first, then sent together."""
        go = threading.Barrier(n)

        def one(i):
            body = urllib.parse.urlencode(form(i))
            try:
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                c.connect()
                go.wait()
                c.request("POST", path, body=body,
                          headers={"Cookie": cookie, "Content-Type": "application/x-www-form-urlencoded"})
                c.getresponse().read()
                c.close()
            except (OSError, http.client.HTTPException, threading.BrokenBarrierError):
                pass

        ts = [threading.Thread(target=one, args=(i,)) for i in range(n)]
        for t in ts:
            t.start()
        for t in ts:
            t.join()

    burst(60, "/planer/", lambda i: {"Nazwa": f"Limit {196 + i}", "Powtorzenia": "10", "Ciezar": "60", "Serie": "3"})
    burst(40, "/wymiary/", lambda i: {"talia": "80", "biodra": "95", "waga": "82"})
    watching[0] = False
    w.join()
    report("her /wypisz/", ms)


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    a = sys.argv[3:]
    if mode == "logins":
        logins(port, float(a[0]))
    elif mode == "heads":
        heads(port, float(a[0]), int(a[1]), a[2])
    elif mode == "lockout":
        lockout(port)
    elif mode == "crosssite":
        crosssite(port, a[0])
    elif mode == "children":
        children(port, int(a[0]), float(a[1]))
    elif mode == "quotas":
        quotas(port, a[0])
    else:
        sys.exit(f"unknown mode {mode}")


main()
