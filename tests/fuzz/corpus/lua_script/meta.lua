setmetatable(_G, {__index = function() error("no") end})
x = xpcall(function() error("a") end, print)
print(select("#", 1, 2))
