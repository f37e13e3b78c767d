-- Halcyra in Ardour, driven by ardour_test.py through ardour7-lua's standard input.
--
-- The script defines the steps below and then reads one Lua statement a line from
-- standard input, runs it and answers "@@ok", or "@@error MESSAGE" when it failed. The
-- steps print their findings as "key value..." lines before that answer.

local TRACK = "Halcyra Track"

local function track()
	local route = Session:route_by_name(TRACK)
	assert(not route:isnil(), "no track named " .. TRACK)
	return route:to_track()
end

-- The first plug-in on the track (the track's own processors are no plug-ins).
local function halcyra()
	local proc = track():nth_plugin(0)
	assert(not proc:isnil(), "the track holds no plug-in")
	return proc
end

-- Ardour's controls of the plug-in's parameters, in the plug-in's order. A VST3's
-- parameters are control ports, found by index; an LV2 from JUCE 7 publishes them as
-- patch properties, which Ardour turns into property controls of their own.
local function controls()
	local proc = halcyra()
	local insert = proc:to_insert()
	local plugin = insert:plugin(0)
	local list = {}
	if plugin:get_info().type == ARDOUR.PluginType.VST3 then
		for j = 0, plugin:parameter_count() - 1 do
			if plugin:parameter_is_control(j) and plugin:parameter_is_input(j) then
				local param = Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, j)
				local control = proc:to_automatable():automation_control(param, false)
				list[#list + 1] = { name = plugin:parameter_label(j), control = control }
			end
		end
	else
		for param in proc:to_automatable():all_automatable_params():iter() do
			local control = proc:to_automatable():automation_control(param, false)
			local name = control:name()
			local id = name:match("^property%-.*:([%w_]+)$")
			if id then
				list[#list + 1] = { name = id, control = control }
			end
		end
	end
	return list
end

local function control_named(name)
	for _, entry in ipairs(controls()) do
		if entry.name == name then return entry.control end
	end
	error("no control named " .. name)
end

function engine(client)
	-- Ardour makes automatic connections from a thread of its own while this script makes
	-- requests of its own; the JACK server's log then showed garbled requests from Ardour's
	-- client, and the server dropped it. The test connects everything it needs itself.
	ARDOUR.config():set_input_auto_connect(0)
	ARDOUR.config():set_output_auto_connect(0)
	ARDOUR.config():set_auto_connect_standard_busses(false)
	assert(AudioEngine:set_backend("JACK", client, ""), "Ardour has no JACK backend")
end

function create(folder, name, rate)
	assert(create_session(folder, name, rate), "cannot create the session")
	local tracks = Session:new_audio_track(2, 2, nil, 1, TRACK, ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	assert(tracks:size() == 1, "cannot add a stereo track")
end

function open(folder, name)
	assert(load_session(folder, name), "cannot load the session")
end

function close()
	close_session()
end

function save()
	Session:save_state("", false, false, false, false, false)
end

function insert(uri_or_name, is_vst3)
	local kind = is_vst3 and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
	local proc = ARDOUR.LuaAPI.new_plugin(Session, uri_or_name, kind, "")
	assert(not proc:isnil(), "Ardour cannot find " .. uri_or_name)
	assert(track():add_processor_by_index(proc, 0, nil, true) == 0, "cannot insert the plug-in")
end

function presets()
	for preset in halcyra():to_insert():plugin(0):get_info():get_presets(false):iter() do
		print("preset " .. preset.label)
	end
end

function load_preset(label)
	local plugin = halcyra():to_insert():plugin(0)
	local preset = plugin:preset_by_label(label)
	assert(preset and preset.valid, "Ardour has no preset " .. label)
	assert(plugin:load_preset(preset), "Ardour cannot load the preset " .. label)
end

-- What Ardour sees of the plug-in.
function describe()
	local proc = halcyra()
	local insert = proc:to_insert()
	local plugin = insert:plugin(0)
	print("name " .. plugin:name())
	print("maker " .. plugin:maker())
	print("inputs " .. insert:natural_input_streams():n_audio())
	print("outputs " .. insert:natural_output_streams():n_audio())
	print("latency " .. proc:signal_latency())
	print("track_latency " .. track():signal_latency())
	for j = 0, plugin:parameter_count() - 1 do
		if plugin:parameter_is_control(j) and plugin:parameter_is_input(j) then
			print("port " .. plugin:parameter_label(j))
		end
	end
	for _, entry in ipairs(controls()) do
		local d = entry.control:desc()
		print(string.format("control %s %.9g %.9g %.9g", entry.name, d.lower, d.upper, d.normal))
	end
end

-- Every parameter's value as Ardour's control holds it (the VST3's normalised, the LV2's
-- in the parameter's own units).
function values()
	for _, entry in ipairs(controls()) do
		print(string.format("value %s %.9g", entry.name, entry.control:get_value()))
	end
end

function set(name, value)
	control_named(name):set_value(value, PBD.GroupControlDisposition.NoGroup)
end

-- A step in NAME's automation at SECONDS from FROM to TO, played back.
function automate_step(name, seconds, from, to)
	local control = control_named(name)
	local list = control:alist()
	local at = math.floor(seconds * Session:nominal_sample_rate() + 0.5)
	list:clear_list()
	-- A step, not a ramp: the list keeps its points in musical time, where two points a
	-- sample apart fall on the same tick.
	list:set_interpolation(Evoral.InterpolationStyle.Discrete)
	list:add(Temporal.timepos_t(0), from, false, false)
	list:add(Temporal.timepos_t(at), to, false, false)
	control:set_automation_state(ARDOUR.AutoState.Play)
end

local function monitor(choice)
	track():monitoring_control():set_value(choice, PBD.GroupControlDisposition.NoGroup)
end

-- NAME's automation as Ardour holds it, and its value at each given sample.
function automation(name, ...)
	local control = control_named(name)
	for event in control:alist():events():iter() do
		print(string.format("event %s %.9g", event.when:str(), event.value))
	end
	for _, at in ipairs({ ... }) do
		print(string.format("at %d %.9g", at, control:alist():eval(Temporal.timepos_t(at))))
	end
end

function monitor_input()
	monitor(ARDOUR.MonitorChoice.MonitorInput)
end

function ports()
	local t = track()
	for i = 0, 1 do
		print("in " .. t:input():audio(i):name())
		print("out " .. t:output():audio(i):name())
	end
end

function wait_for(what, predicate, seconds)
	for _ = 1, seconds * 10 do
		if predicate() then return end
		ARDOUR.LuaAPI.usleep(100000)
	end
	error("timed out waiting for " .. what)
end

function arm()
	local t = track()
	t:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
	Session:maybe_enable_record(false)
	Session:goto_start(false)
	wait_for("the transport at the start", function() return Session:transport_sample() == 0 end, 10)
end

function roll()
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	wait_for("the transport to roll", function() return Session:transport_rolling() end, 10)
	print("rolling")
end

function play_from_start()
	Session:goto_start(false)
	wait_for("the transport at the start", function() return Session:transport_sample() == 0 end, 10)
	roll()
end

function halt()
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait_for("the transport to stop", function() return Session:transport_stopped() end, 10)
end

function stop()
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait_for("the transport to stop", function() return Session:transport_stopped() end, 10)
	Session:disable_record(false, false)
	track():rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
	-- From now on the track plays what it recorded.
	monitor(ARDOUR.MonitorChoice.MonitorDisk)
	for region in track():playlist():region_list():iter() do
		print(string.format("region %d %d", region:position():samples(), region:length():samples()))
		for c = 0, track():n_inputs():n_audio() - 1 do
			print("source " .. region:source(c):to_filesource():path())
		end
	end
end

-- The command loop.
for line in io.lines() do
	local chunk, problem = load(line)
	local ok = chunk ~= nil
	if ok then ok, problem = pcall(chunk) end
	if ok then print("@@ok") else print("@@error " .. tostring(problem):gsub("\n", " ")) end
	io.stdout:flush()
end
