loadButton("btn", 1, 2, 3)
loadBack("back", 0, 0)
x = loadstring("return 1")()
local t = {}
for i = 1, 10 do t[i] = i * 2 end
back = "b" .. #t
