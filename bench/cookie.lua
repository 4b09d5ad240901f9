-- wrk: every request carries the session cookie from the COOKIE variable.
wrk.headers["Cookie"] = os.getenv("COOKIE")
