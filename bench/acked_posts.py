#!/usr/bin/env python3
"""Writes that must not be lost: THREADS clients POST, for SECONDS, workouts
to "/wypisz/" (Akcja zatwierdz, one exercise name per POST: PREFIX-1,
PREFIX-2, ... which must exist in the catalogue) and body measurements to
"/wymiary/" (talia, biodra and waga all set to a number unique to the POST).
Every POST that got status 200 and a complete page (ending in </html>) is
acknowledged and written to OUT, one per line:

  w NAME CIEZAR       a workout of exercise NAME with weight CIEZAR
  m VALUE             three measurements, each VALUE

The caller checks afterwards that each acknowledged line is in the database.
A summary goes to stdout.
    bench/acked_posts.py PORT COOKIE PREFIX OUT [SECONDS] [THREADS] [MAX_NAMES]
"""
import http.client
import sys
import threading
import time
import urllib.parse


class Client:
    def __init__(self, port):
        self.port = port
        self.conn = None

    def post(self, path, cookie, fields):
        body = urllib.parse.urlencode(fields)
        headers = {"Cookie": cookie, "Content-Type": "application/x-www-form-urlencoded"}
        try:
            if self.conn is None:
                self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
            self.conn.request("POST", path, body, headers)
            r = self.conn.getresponse()
            page = r.read()
            if r.getheader("Connection", "").lower() == "close":
                self.close()
            return r.status == 200 and page.rstrip().endswith(b"</html>")
        except (OSError, http.client.HTTPException):
            self.close()
            return False

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None


def main():
    port = int(sys.argv[1])
    cookie, prefix, out = sys.argv[2], sys.argv[3], sys.argv[4]
    seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 60
    threads = int(sys.argv[6]) if len(sys.argv) > 6 else 4
    max_names = int(sys.argv[7]) if len(sys.argv) > 7 else 20000

    lock = threading.Lock()
    state = {"next": 0, "sent": 0, "acked": 0, "failed": 0}
    acked = []
    stop = time.monotonic() + seconds

    def take():
        with lock:
            if state["next"] >= max_names:
                return None
            state["next"] += 1
            return state["next"]

    def worker():
        c = Client(port)
        while time.monotonic() < stop:
            n = take()
            if n is None:
                break
            if n % 2:
                ok = c.post("/wypisz/", cookie, {"Akcja": "zatwierdz", "Nazwa": f"{prefix}-{n}",
                                                  "Ciezar": str(n % 500 + 1), "Powtorzenia": "5", "Serie": "3"})
                line = f"w {prefix}-{n} {n % 500 + 1}"
            else:
                ok = c.post("/wymiary/", cookie, {"talia": str(n), "biodra": str(n), "waga": str(n)})
                line = f"m {n}"
            with lock:
                state["sent"] += 1
                if ok:
                    state["acked"] += 1
                    acked.append(line)
                else:
                    state["failed"] += 1
            if not ok:
                time.sleep(0.05)  # the database may be away: do not spin
            else:
                time.sleep(0.01)
        c.close()

    ts = [threading.Thread(target=worker) for _ in range(threads)]
    for t in ts:
        t.start()
    for t in ts:
        t.join()
    with open(out, "w") as f:
        f.write("\n".join(acked) + ("\n" if acked else ""))
    print(f"acked posts: sent {state['sent']}, acknowledged {state['acked']}, not acknowledged {state['failed']}")


if __name__ == "__main__":
    main()
