-- One headless Ardour run (ardour7-lua) of the LV2 check; driven by lv2-check.sh.
--
--   ardour7-lua session.lua prepare SESSION_DIR CHANNELS
--     a new 48 kHz session whose master bus is CHANNELS wide; saved and closed.
--     (The next run loads it: carrying on in a running Ardour 7.3 session after
--     resizing its master makes Ardour crash far more often.)
--   ardour7-lua session.lua new SESSION_DIR CHANNELS URI WAV_DIR STEP...
--     loads the prepared session and adds a CHANNELS-wide audio bus
--     [Check Impulse] -> [the LV2 plug-in URI], panners bypassed, then runs the
--     steps in order and saves the session.
--   ardour7-lua session.lua load SESSION_DIR CHANNELS URI WAV_DIR STEP...
--     loads that session again and runs the steps; it is not saved.
--
-- A step is ID=VALUE, which sets the plug-in's parameter ID (its LV2 property
-- URI is URI:ID) in plain units through Ardour's automation control of the
-- property, or render=NAME, which exports the master to WAV_DIR/NAME.wav
-- (2 s, float) with the impulse at sample 4800.
--
-- Prints "KEY value" lines for the judge; "ERROR ..." on failure.

local PRESET = "5f3e8a2c-7d41-4c1b-9e6a-0a1b2c3d4e60" -- float-wav.preset: float WAV at session rate
-- Ardour's PluginPropertyAutomation, which 7.3's Lua has no name for.
local PROPERTY_AUTOMATION = 8
local mode, dir, n, uri, wavdir = arg[1], arg[2], tonumber (arg[3]), arg[4], arg[5]
local audio = ARDOUR.DataType ("audio")

local function fail (msg) print ("ERROR " .. msg); close_session (); os.exit (1) end

if mode == "prepare" then
	local s = create_session (dir, "check", 48000)
	if not s then print ("ERROR cannot create session " .. dir); os.exit (1) end
	local m = s:master_out ()
	for _, io in ipairs ({ m:input (), m:output () }) do
		while io:n_ports ():n_audio () < n do io:add_port ("", nil, audio) end
		while io:n_ports ():n_audio () > n do io:remove_port (io:audio (io:n_ports ():n_audio () - 1), nil) end
	end
	s:save_state ("", false, false, false)
	m = nil -- collected while the session lives (below)
	collectgarbage ()
	close_session ()
	print ("prepared " .. n)
	return
end

local s = load_session (dir, "check")
if not s then print ("ERROR cannot load session " .. dir); os.exit (1) end

local function find_bus ()
	for r in s:get_routes ():iter () do
		if r:name () == "Check" then return r end
	end
end

local bus
if mode == "new" then
	-- the master is as wide as the bus (prepare): one file channel per bus channel
	local m = s:master_out ()
	if m:n_inputs ():n_audio () ~= n then fail ("master has " .. m:n_inputs ():n_audio () .. " inputs, not " .. n) end
	m:panner_shell ():set_bypassed (true)

	bus = s:new_audio_route (n, n, nil, 1, "Check", ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order):front ()
	bus:set_strict_io (true)
	bus:panner_shell ():set_bypassed (true)

	local gen = ARDOUR.LuaAPI.new_luaproc (s, "Check Impulse")
	if gen:isnil () then fail ("Check Impulse Lua DSP not found") end
	bus:add_processor_by_index (gen, 0, nil, true)

	local proc = ARDOUR.LuaAPI.new_plugin (s, uri, ARDOUR.PluginType.LV2, "")
	if proc:isnil () then fail ("Ardour has no LV2 plug-in " .. uri) end
	print ("add_processor " .. bus:add_processor_by_index (proc, 1, nil, true))
else
	bus = find_bus ()
	if not bus then fail ("bus Check missing after load") end
end

local proc = bus:nth_plugin (1) -- 0 is Check Impulse
if proc:isnil () then fail ("plug-in not on the bus") end
local pi = proc:to_insert ()
local plug = pi:plugin (0)

-- what Ardour made of it
local info = plug:get_info ()
if info.unique_id ~= uri then fail ("the bus's second processor is " .. info.unique_id) end
print (string.format ("plugin %s | %s | %s", info.name, info.creator, info.unique_id))
print (string.format ("pins %d %d", info.n_inputs:n_audio (), info.n_outputs:n_audio ()))
print (string.format ("bus %d %d", bus:n_inputs ():n_audio (), bus:n_outputs ():n_audio ()))
print (string.format ("instances %d", pi:get_count ()))
print (string.format ("active %s", tostring (pi:active ())))
print (string.format ("latency %d", proc:signal_latency ()))
local names = {}
for p = 0, info.n_outputs:n_audio () - 1 do names[#names + 1] = plug:describe_io_port (audio, false, p).name end
print ("outputs " .. table.concat (names, ","))
local function map (m, pins)
	local t = {}
	for p = 0, pins - 1 do
		local b = m:get (audio, p)
		t[#t + 1] = (b == ARDOUR.ChanMapping.Invalid) and "-" or tostring (b + 1)
	end
	return table.concat (t, ",")
end
for i = 0, pi:get_count () - 1 do
	print (string.format ("instance %d in=%s out=%s", i + 1,
		map (pi:input_map (i), info.n_inputs:n_audio ()), map (pi:output_map (i), info.n_outputs:n_audio ())))
end

-- the plug-in's parameters are LV2 properties: Ardour's property controls, by URI
local auto = proc:to_automatable ()
local controls, count = {}, 0
for p in auto:all_automatable_params ():iter () do
	if p:type () == PROPERTY_AUTOMATION then
		local c = auto:automation_control (p, false)
		controls[c:name ():gsub ("^property%-", "")] = c
		count = count + 1
	end
end
print ("properties " .. count)

local function render (name)
	local e = s:simple_export ()
	if not e:set_preset (PRESET) then fail ("export preset " .. PRESET .. " not found") end
	e:set_folder (wavdir)
	e:set_name (name)
	e:set_range (0, 2 * 48000)
	print (string.format ("export %s %s", name, tostring (e:run_export ())))
end

for k = 6, #arg do
	local key, value = arg[k]:match ("^(.-)=(.*)$")
	if key == "render" then
		render (value)
	else
		local c = controls[uri .. ":" .. tostring (key)]
		if not c then fail ("no property " .. uri .. ":" .. tostring (key)) end
		c:set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
		print (string.format ("set %s=%s (%g)", key, value, c:get_value ()))
	end
end

if mode == "new" then s:save_state ("", false, false, false) end
-- Lua's references to the session's objects (the bus, the plug-in, the
-- export) are collected while the session lives: collected after
-- close_session, they read the session's freed memory (valgrind shows it).
bus, proc, pi, plug, info, auto, controls = nil, nil, nil, nil, nil, nil, nil
collectgarbage ()
close_session ()
