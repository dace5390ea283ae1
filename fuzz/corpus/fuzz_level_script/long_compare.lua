local a = string.rep('a', 8e6) local b = a .. 'b'
while true do local c = a < b end
