-- The clock beside the pause button: minutes and seconds, two digits each,
-- either side of the colon drawn in the background. Past an hour the
-- minutes keep counting (75:07), gaining a digit on the left at 100.

LoadNumber("image/digits-clock.png", 18, 26)

local digitWidth = 18
local top = 21
local minutesX = 626
local secondsX = 672

-- Draws value as at least two digits with the last digit ending at the same
-- place whatever the value.
local function twoDigits(x, value)
    if value < 10 then
        RenderNumber(x, top, 0)
        RenderNumber(x + digitWidth, top, value)
    elseif value < 100 then
        RenderNumber(x, top, value)
    else
        local extra = 0
        local rest = value
        while rest >= 100 do
            extra = extra + 1
            rest = (rest - rest % 10) / 10
        end
        RenderNumber(x - extra * digitWidth, top, value)
    end
end

function rendermiao()
    twoDigits(secondsX, GetMiao())
end

function renderfen()
    twoDigits(minutesX, GetShi() * 60 + GetFen())
end
