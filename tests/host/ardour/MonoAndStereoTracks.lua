-- A session of two tracks, one with a 1-channel input and one with a 2-channel
-- input, each with the plug-in inserted, fed by the dummy backend's sine and
-- measured at the tracks' meters. Run headless by ardour7-lua; the test that
-- starts it (ArdourHostTest.cpp) gives the folder, the plug-in's name and type
-- in the environment, and reads the lines "level <track> <dB>" it prints.

local folder = assert (os.getenv ("KESTROVAN_ARDOUR_SESSION"))
local pluginName = os.getenv ("KESTROVAN_ARDOUR_PLUGIN") or "Kestrovan"
local pluginType = os.getenv ("KESTROVAN_ARDOUR_PLUGIN_TYPE") == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3

local backend = assert (AudioEngine:set_backend ("None (Dummy)", "", ""))
backend:set_device_name ("Sine Wave")
backend:set_sample_rate (48000)
backend:set_buffer_size (256)
assert (AudioEngine:start (false) == 0, "the dummy backend did not start")

assert (create_session (folder, "tracks", 48000), "no session")

local function addTrack (name, inputs)
	local tracks = Session:new_audio_track (inputs, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, pluginName, pluginType, "")
	assert (not plugin:isnil (), "no plug-in named " .. pluginName)
	assert (track:add_processor_by_index (plugin, 0, nil, true), "the plug-in was not inserted")

	-- The sine of the backend's first capture port into every input of the track.
	for channel = 0, inputs - 1 do
		local port = track:input ():audio (channel)
		port:disconnect_all ()
		port:connect ("system:capture_1")
	end
	track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
	return track
end

local tracks = { mono = addTrack ("Mono", 1), stereo = addTrack ("Stereo", 2) }

-- Some seconds of sine through both tracks, then their meters.
ARDOUR.LuaAPI.usleep (3000000)

for name, track in pairs (tracks) do
	local meter = track:peak_meter ()
	for channel = 0, 1 do
		print (string.format ("level %s %d %.1f", name, channel, meter:meter_level (channel, ARDOUR.MeterType.MeterPeak)))
	end
end

Session:save_state ("", false, false, false, false, false)
close_session ()
