-- wrk through the cluster's HAProxy: thread i carries the i-th of the
-- cookies in COOKIES ('|'-separated), so each thread stays on one instance;
-- counts answers that are not a whole 200 page.
local cookies = {}
for c in string.gmatch(os.getenv("COOKIES") or "", "[^|]+") do table.insert(cookies, c) end
local threads = {}
local counter = 0

function setup(thread)
    counter = counter + 1
    if #cookies > 0 then thread:set("cookie", cookies[(counter - 1) % #cookies + 1]) end
    table.insert(threads, thread)
end

non200 = 0
incomplete = 0

function init(args)
    if cookie then wrk.headers["Cookie"] = cookie end
end

function response(status, headers, body)
    if status ~= 200 then
        non200 = non200 + 1
    elseif not string.find(body, "</html>", 1, true) then
        incomplete = incomplete + 1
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
