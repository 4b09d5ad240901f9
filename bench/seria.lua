-- wrk: POST /seria/dodaj, one set per request, with the session cookie of
-- the thread (COOKIES, '|'-separated, one per thread in turn).  Each request
-- names one of ten exercises ("bench-LOGIN-1".."-10", LOGINS '|'-separated
-- in the same order as COOKIES) and one of 300 past days, so that no day
-- reaches its quota of sets; counts answers that are not a saved set.
-- SERIE_CWICZENIA: how many of the ten exercises are named (default 10).
local threads = {}
local cwiczen = tonumber(os.getenv("SERIE_CWICZENIA") or "10")
local cookies, logins = {}, {}
for c in string.gmatch(os.getenv("COOKIES") or "", "[^|]+") do table.insert(cookies, c) end
for l in string.gmatch(os.getenv("LOGINS") or "", "[^|]+") do table.insert(logins, l) end

function setup(thread)
    local i = #threads % #cookies + 1
    thread:set("cookie", cookies[i])
    thread:set("login", logins[i])
    thread:set("numer", #threads)
    table.insert(threads, thread)
end

refused = 0
local n = 0

function init(args)
    wrk.method = "POST"
    wrk.headers["Cookie"] = cookie
    wrk.headers["Accept"] = "application/json"
    wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
end

local function day(k)
    return os.date("!%Y-%m-%d", 1735689600 - 86400 * (k % 300))  -- 2025-01-01 and 299 days before
end

function request()
    n = n + 1
    local body = "Nazwa=bench-" .. login .. "-" .. (n % cwiczen + 1) .. "&Data=" .. day(n * 7 + numer) ..
        "&Ciezar=" .. (60 + n % 40) .. "%2C5&Powtorzenia=" .. (n % 12 + 1) .. "&RPE=8"
    return wrk.format(nil, nil, nil, body)
end

function response(status, headers, body)
    if status ~= 200 or not string.find(body, '"zapisano":true', 1, true) then refused = refused + 1 end
end

function done(summary, latency, requests)
    local r = 0
    for _, t in ipairs(threads) do r = r + t:get("refused") end
    io.write(string.format("refused %d\n", r))
end
