#!/usr/bin/env python3
"""Uploads to /import/ at once: COUNT clients (threads), each logged in as its
own user from COOKIES (a file of "logowanie=..." lines), each posting the
file PLIK as "Plik" with "Akcja" "wczytaj".  Prints how many answers were
a preview, a refusal and other statuses, and the slowest answer.
                      import_memory.py URL COOKIES PLIK COUNT"""
import http.client
import sys
import threading
import time
import urllib.parse

url, cookies_file, path, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
u = urllib.parse.urlparse(url)
cookies = [c.strip() for c in open(cookies_file) if c.strip()]
data = open(path, "rb").read()
b = b"GraniCaBench"
body = (b"--" + b + b'\r\nContent-Disposition: form-data; name="Akcja"\r\n\r\nwczytaj\r\n--' + b +
        b'\r\nContent-Disposition: form-data; name="Plik"; filename="plik.csv"\r\nContent-Type: text/csv\r\n\r\n' +
        data + b"\r\n--" + b + b"--\r\n")
results = []
lock = threading.Lock()
start = threading.Barrier(count)


def one(i):
    c = http.client.HTTPConnection(u.hostname, u.port, timeout=300)
    start.wait()
    t0 = time.monotonic()
    try:
        c.request("POST", "/import/", body, {"Content-Type": "multipart/form-data; boundary=" + b.decode(),
                                              "Cookie": cookies[i % len(cookies)]})
        r = c.getresponse()
        page = r.read().decode("utf-8", "replace")
        kind = str(r.status)
        if r.status == 200:
            kind = "preview" if 'name="Podglad"' in page else "refused"
    except Exception as e:  # a connection the server closed
        kind = type(e).__name__
    with lock:
        results.append((kind, time.monotonic() - t0))


threads = [threading.Thread(target=one, args=(i,)) for i in range(count)]
for t in threads:
    t.start()
for t in threads:
    t.join()
kinds = {}
for k, _ in results:
    kinds[k] = kinds.get(k, 0) + 1
print(" ".join(f"{k}={v}" for k, v in sorted(kinds.items())), f"slowest={max(t for _, t in results):.2f}s")
