-- wrk: requests with the session cookie (COOKIE), a count of every answer
-- that is not a 200 and of every HTML answer that is not a whole page.
-- Optional, from the environment:
--   BENCH_PATHS        paths taken in turn, blank-separated (default: the URL's)
--   BENCH_DELAY_MS     pause of each connection before each request
--   BENCH_CLOSE_EVERY  every Nth request asks for "Connection: close"
--   COOKIES            '|'-separated cookies, one per thread in turn (in
--                      place of COOKIE: each thread stays with one session)
local threads = {}
local cookies = {}
for c in string.gmatch(os.getenv("COOKIES") or "", "[^|]+") do table.insert(cookies, c) end

function setup(thread)
    if #cookies > 0 then thread:set("cookie", cookies[#threads % #cookies + 1]) end
    table.insert(threads, thread)
end

non200 = 0
incomplete = 0
local paths = {}
local turn = 0
local delayMs = tonumber(os.getenv("BENCH_DELAY_MS") or "") or 0
local closeEvery = tonumber(os.getenv("BENCH_CLOSE_EVERY") or "") or 0

function init(args)
    wrk.headers["Cookie"] = cookie or os.getenv("COOKIE") or ""
    for p in string.gmatch(os.getenv("BENCH_PATHS") or "", "%S+") do
        table.insert(paths, p)
    end
end

if (os.getenv("BENCH_PATHS") or "") ~= "" or closeEvery > 0 then
    function request()
        turn = turn + 1
        local path = nil
        if #paths > 0 then path = paths[(turn - 1) % #paths + 1] end
        local headers = nil
        if closeEvery > 0 and turn % closeEvery == 0 then
            headers = {}
            for k, v in pairs(wrk.headers) do headers[k] = v end
            headers["Connection"] = "close"
        end
        return wrk.format(nil, path, headers)
    end
end

if delayMs > 0 then
    function delay()
        return delayMs
    end
end

function response(status, headers, body)
    if status ~= 200 then
        non200 = non200 + 1
    else
        local ct = headers["Content-Type"] or headers["content-type"] or ""
        -- A gzipped page is taken whole when its length was (wrk reads that far).
        local encoded = headers["Content-Encoding"] or headers["content-encoding"]
        if not encoded and string.find(ct, "text/html", 1, true) and not string.find(body, "</html>", 1, true) then
            incomplete = incomplete + 1
        end
    end
end

function done(summary, latency, requests)
    local n, inc = 0, 0
    for _, t in ipairs(threads) do
        n = n + (t:get("non200") or 0)
        inc = inc + (t:get("incomplete") or 0)
    end
    io.write(string.format("non-200 answers: %d, incomplete pages: %d\n", n, inc))
end
