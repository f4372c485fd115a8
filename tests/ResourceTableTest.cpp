/*
 * Checks the embedded resource table and the assets in it. The helpers turn a table name into
 * bytes through BinaryData::getNamedResource, then into a decoded image, a WAV buffer, or a
 * magnitude response computed sample by sample. The tests compare these with fixed expectations:
 * the exact order of names, one distinct non-empty byte range per name, rejection of near-miss
 * names, and the string hash. They also cover the pixel sizes and alpha use of images, the formats
 * and acoustic shape of the impulse responses and samples, font and SVG loading, and how preset
 * names map to resource names.
 */
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "EmbeddedPresetLookup.h"
#include "ResourceTable.h"

#include <cmath>
#include <complex>
#include <set>
#include <vector>

namespace
{
    // The fixed part of the table, in the exact order that namedResourceList must start with;
    // adding, removing or reordering a resource means editing this list as well.
    const std::vector<std::string> tableOrder {
        "vontra_logo_black_png", "vontra_logo_white_png", "half_octagon_png", "amp_icon_png", "cab_icon_png",
        "stomp_icon_png", "kestrovan_bg_png", "kestrovan_boost_switch_png", "kestrovan_cab_png",
        "kestrovan_diode_png", "kestrovan_knob_bottom_png", "kestrovan_knob_cap_png", "kestrovan_knob_marker_png",
        "kestrovan_power_amp_bg_png", "kestrovan_power_amp_big_switch_png", "kestrovan_power_amp_diode_png",
        "kestrovan_power_amp_knob_png", "kestrovan_switch_png", "Kestrovan_png", "icon1024_png", "icon128_png",
        "icon512_png", "headphones_3_png", "icon_about_png", "icon_delete_png", "icon_license_png",
        "icon_manual_png", "icon_metronome_png", "icon_midi_png", "icon_redo_png", "icon_save_png",
        "icon_settings_png", "icon_start_recording_png", "icon_tuner_png", "icon_undo_png", "folder_svg",
        "STUDIO_ENV_wav", "cab_1_wav", "cab_2_wav", "kestrovan_eq_wav", "metronome_click_wav", "LatoBold_ttf",
        "LatoLight_ttf", "LatoRegular_ttf", "MontserratLight_ttf", "MontserratMedium_ttf",
        "MontserratRegular_ttf", "MontserratSemiBold_ttf", "Vontra_Font_Bold_ttf", "Vontra_Font_Light_ttf",
        "Vontra_Font_Medium_ttf", "RobotoBold_ttf", "RobotoLight_ttf", "RobotoMedium_ttf", "RobotoRegular_ttf" };

    // Optional entries that may follow the fixed list; the listing test allows any subset of them,
    // but only in this relative order.
    const std::vector<std::string> modelOrder { "BOOST_json", "BOOST_PWR_json", "FLAT_json", "FLAT_PWR_json" };

    std::vector<std::string> namesInTable()
    {
        // Copies the table's C-string array into std::string values so they can be compared with
        // tableOrder and searched.
        return { BinaryData::namedResourceList, BinaryData::namedResourceList + BinaryData::namedResourceListSize };
    }

    juce::Image imageNamed (const char* name)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        // An unknown name yields a null pointer, and an invalid Image is returned instead of
        // decoding, so callers detect the miss with isValid().
        return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    // Decoded contents of one WAV resource; a failed decode leaves the buffer empty, the rate at
    // 0.0 and the bit depth at 0, which makes the format checks fail instead of crashing.
    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
        unsigned int bitsPerSample = 0;
    };

    Audio audioNamed (const char* name)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        Audio audio;
        juce::WavAudioFormat wav;
        // The reader takes ownership of the stream, and the final true deletes it if opening
        // fails; the stream wraps the embedded bytes without copying them, because its keep-copy
        // flag is false.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));

        if (reader != nullptr)
        {
            audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
            audio.sampleRate = reader->sampleRate;
            audio.bitsPerSample = reader->bitsPerSample;
        }

        return audio;
    }

    // Sum of squared samples of one channel from start to the end, used both to match cabinet
    // loudness and to check decay; a start at or past the end gives 0.
    double energy (const juce::AudioBuffer<float>& buffer, int channel, int start = 0)
    {
        double sum = 0.0;
        for (int i = start; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
        return sum;
    }

    /** Magnitude in dB of a response at a frequency, by direct evaluation of its transform. */
    double responseDb (const juce::AudioBuffer<float>& ir, int channel, double frequency, double sampleRate)
    {
        // Accumulates x[n]·e^(−j2πfn/fs) over every sample, which is one point of the
        // discrete-time Fourier transform at any frequency, not only at bin centres; each call
        // costs one complex multiply per sample.
        std::complex<double> sum;
        for (int n = 0; n < ir.getNumSamples(); ++n)
            sum += (double) ir.getSample (channel, n) * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * n / sampleRate);
        // The tiny offset keeps log10 finite when the sum is exactly zero: a silent response reads
        // about −240 dB instead of minus infinity.
        return 20.0 * std::log10 (std::abs (sum) + 1.0e-12);
    }
}

TEST (ResourceTable, ListsEveryResourceInTableOrderWithModelsThatArePresent)
{
    const auto names = namesInTable();
    ASSERT_GE (names.size(), tableOrder.size());
    // Only the first tableOrder.size() names are compared, so the models after them do not affect
    // this check.
    EXPECT_EQ (std::vector<std::string> (names.begin(), names.begin() + (long) tableOrder.size()), tableOrder);

    // The models follow in their order; any not yet produced is simply absent.
    auto model = modelOrder.begin();
    // Each match moves the search start, so a later name must not sit earlier in modelOrder. For
    // example, BOOST_json then FLAT_json passes, while FLAT_json then BOOST_json ends find at
    // end() and fails. The search begins at the current match, so a repeated name is not rejected.
    for (auto name = names.begin() + (long) tableOrder.size(); name != names.end(); ++name)
    {
        model = std::find (model, modelOrder.end(), *name);
        ASSERT_NE (model, modelOrder.end()) << *name << " is not a model name or is out of order";
    }
}

TEST (ResourceTable, EveryNameResolvesToItsOwnBytes)
{
    // Start addresses seen so far; a second name that returns the same pointer makes insert report
    // false.
    std::set<const char*> starts;

    for (const auto& name : namesInTable())
    {
        int size = -1;
        const auto* data = BinaryData::getNamedResource (name.c_str(), size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 0) << name;
        EXPECT_TRUE (starts.insert (data).second) << name << " shares its bytes with another name";
    }

    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("kestrovan_bg_png", size), BinaryData::kestrovan_bg_png);
    EXPECT_EQ (size, BinaryData::kestrovan_bg_pngSize);
    // Compares the first eight bytes with the fixed header that a PNG file starts with, showing
    // that the named pointer reaches the start of the image file.
    EXPECT_EQ (juce::MemoryBlock (BinaryData::kestrovan_bg_png, 8), juce::MemoryBlock ("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ (BinaryData::getNamedResource ("folder_svg", size), BinaryData::folder_svg);
    EXPECT_EQ (size, BinaryData::folder_svgSize);
    // Reads one byte past the reported size: the text resource must carry a zero after its
    // content, and size does not count that zero.
    EXPECT_EQ (BinaryData::folder_svg[size], 0) << "text resources end in a terminating zero";
}

TEST (ResourceTable, NamesOutsideTheTableGiveNothing)
{
    // Each near miss differs from a real name by a suffix, case, a trailing space, a dot, an extra
    // underscore, or a model name in other case; so lookup must be exact and case-sensitive, and
    // it must accept null.
    const char* const cases[] = { nullptr, "", "kestrovan_bg", "KESTROVAN_BG_PNG", "kestrovan_bg_png ",
                                  "kestrovan_bg.png", "kestrovan_bg_png_", "My_Tone_xml", "BOOST_JSON" };

    for (const auto* name : cases)
    {
        // Starts non-zero so the test proves that a miss resets size to 0 rather than leaving it
        // untouched.
        int size = 1234;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name == nullptr ? "(null)" : name);
        EXPECT_EQ (size, 0) << (name == nullptr ? "(null)" : name);
    }
}

TEST (ResourceTable, HashIsThirtyOneTimesPlusByteAndDistinctPerName)
{
    // Worked values: the empty string and null both hash to 0, "a" is its byte 97, and "ab" is
    // 31·97+98 = 3105.
    EXPECT_EQ (ResourceTable::hashName (""), 0u);
    EXPECT_EQ (ResourceTable::hashName ("a"), 97u);
    EXPECT_EQ (ResourceTable::hashName ("ab"), 31u * 97u + 98u);
    EXPECT_EQ (ResourceTable::hashName (nullptr), 0u);

    // Every table name must get a different hash, so a lookup keyed by hash alone cannot confuse
    // two resources.
    std::set<std::uint32_t> hashes;
    for (const auto& name : namesInTable())
        EXPECT_TRUE (hashes.insert (ResourceTable::hashName (name.c_str())).second) << name;
}

TEST (ResourceTable, ImagesHaveThePixelSizesTheirWidgetsRelyOn)
{
    struct Case { const char* name; int width, height; };
    // kestrovan_power_amp_knob_png is a vertical strip of 101 frames, each 324 pixels high, giving
    // a height of 32724; the knob test below slices the strip at that pitch.
    const Case cases[] = {
        { "vontra_logo_black_png", 700, 104 }, { "vontra_logo_white_png", 700, 104 },
        { "half_octagon_png", 800, 390 },
        { "amp_icon_png", 100, 100 }, { "cab_icon_png", 100, 100 }, { "stomp_icon_png", 100, 100 },
        { "kestrovan_bg_png", 1252, 1653 }, { "kestrovan_boost_switch_png", 89, 89 },
        { "kestrovan_cab_png", 2528, 1624 }, { "kestrovan_diode_png", 92, 92 },
        { "kestrovan_knob_bottom_png", 306, 305 }, { "kestrovan_knob_cap_png", 306, 305 },
        { "kestrovan_knob_marker_png", 306, 305 }, { "kestrovan_power_amp_bg_png", 1696, 1345 },
        { "kestrovan_power_amp_big_switch_png", 181, 362 }, { "kestrovan_power_amp_diode_png", 74, 74 },
        { "kestrovan_power_amp_knob_png", 332, 101 * 324 }, { "kestrovan_switch_png", 349, 760 },
        { "Kestrovan_png", 128, 128 }, { "icon1024_png", 1024, 1024 }, { "icon128_png", 512, 512 },
        { "icon512_png", 512, 512 }, { "headphones_3_png", 90, 90 }, { "icon_about_png", 60, 60 },
        { "icon_manual_png", 96, 96 }, { "icon_midi_png", 65, 65 }, { "icon_settings_png", 65, 65 },
        { "icon_tuner_png", 96, 96 }, { "icon_save_png", 96, 96 }, { "icon_delete_png", 96, 96 },
        { "icon_undo_png", 90, 90 }, { "icon_redo_png", 90, 90 }, { "icon_metronome_png", 96, 96 },
        { "icon_start_recording_png", 100, 100 }, { "icon_license_png", 71, 71 } };

    for (const auto& c : cases)
    {
        const auto image = imageNamed (c.name);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
        // Every listed image must carry alpha, the full-frame backgrounds included.
        EXPECT_TRUE (image.hasAlphaChannel()) << c.name;
    }
}

TEST (ResourceTable, IconsAreWhiteShapesOnTransparency)
{
    // The editor fills an icon's alpha with its state colour: the shape is in the alpha.
    for (const auto* name : { "amp_icon_png", "cab_icon_png", "stomp_icon_png", "headphones_3_png", "icon_about_png",
                              "icon_manual_png", "icon_midi_png", "icon_settings_png", "icon_tuner_png",
                              "icon_save_png", "icon_delete_png", "icon_undo_png", "icon_redo_png",
                              "icon_metronome_png", "icon_start_recording_png", "icon_license_png" })
    {
        const auto image = imageNamed (name);
        // opaque counts pixels with alpha 255 and clear counts those with alpha 0; partly
        // transparent edge pixels count toward neither.
        int opaque = 0, clear = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                if (pixel.getAlpha() == 255)
                {
                    ++opaque;
                    // Only fully opaque pixels are checked for brightness, so antialiased edges
                    // may be any colour.
                    EXPECT_GE (pixel.getBrightness(), 0.99f) << name;
                }
                clear += pixel.getAlpha() == 0 ? 1 : 0;
            }
        }
        const auto area = image.getWidth() * image.getHeight();
        // The shape must cover more than 5% of the image and the transparency more than a third:
        // for a 100×100 icon, that is over 500 opaque and over 3333 clear pixels.
        EXPECT_GT (opaque, area / 20) << name;
        EXPECT_GT (clear, area / 3) << name;
    }
}

TEST (ResourceTable, TwoStateImagesHoldTwoDifferentHalves)
{
    // Off in the upper half, on in the lower half: the halves must differ, or the
    // switch would not show its state.
    for (const auto* name : { "kestrovan_switch_png", "kestrovan_power_amp_big_switch_png" })
    {
        const auto image = imageNamed (name);
        // Integer half of the height; both strips here have even heights, 760 and 362, so the two
        // halves meet exactly.
        const auto half = image.getHeight() / 2;
        int differing = 0;
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                differing += image.getPixelAt (x, y) != image.getPixelAt (x, y + half) ? 1 : 0;
        // More than 2% of the pixels in one half must change: for the 349×760 switch, half is 380
        // and the threshold is 349·380/50 = 2652.
        EXPECT_GT (differing, image.getWidth() * half / 50) << name;
    }
}

TEST (ResourceTable, KnobFramesTurnTheirPointerAcrossTheStrip)
{
    // Frames 0, 50 and 100 (minimum, middle, maximum) all differ, and the brightest
    // pixel of the pointer sits left of centre at the minimum, right at the maximum.
    const auto strip = imageNamed ("kestrovan_power_amp_knob_png");
    // Frame n covers rows 324·n to 324·n+323 of the 332-pixel-wide strip, so frame 50 starts at
    // row 16200.
    auto frame = [&strip] (int index) { return strip.getClippedImage ({ 0, 324 * index, 332, 324 }); };
    // Finds the brightest pixel more than 85 pixels from (166, 162), the centre of a 332×324
    // frame, so the hub is ignored; on a tie the first pixel scanned wins, because the comparison
    // is strict.
    auto pointerX = [] (const juce::Image& image)
    {
        float best = -1.0f;
        int bestX = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto b = image.getPixelAt (x, y).getBrightness(); b > best && std::hypot (x - 166, y - 162) > 85)
                    best = b, bestX = x;
        return bestX;
    };
    // Around the centre column 166, the minimum frame must fall more than 16 pixels left and the
    // maximum more than 16 right, and the middle frame within 8 pixels of the centre.
    EXPECT_LT (pointerX (frame (0)), 150);
    EXPECT_NEAR (pointerX (frame (50)), 166, 8);
    EXPECT_GT (pointerX (frame (100)), 182);
}

TEST (ResourceTable, StompKnobCapLooksTheSameAtEveryAngle)
{
    // The cap is never rotated: its outline must be round about the knob's centre.
    const auto cap = imageNamed ("kestrovan_knob_cap_png");
    // For the 306×305 cap the centre is (153, 152.5); sample points are truncated to whole pixels.
    const float cx = cap.getWidth() / 2.0f, cy = cap.getHeight() / 2.0f;
    for (const float radius : { 40.0f, 70.0f, 95.0f })
    {
        float lowest = 1.0f, highest = 0.0f;
        // 72 steps sample the circle every 5 degrees, starting at the top and moving clockwise.
        for (int step = 0; step < 72; ++step)
        {
            const auto angle = juce::MathConstants<float>::twoPi * (float) step / 72.0f;
            const auto alpha = cap.getPixelAt ((int) (cx + radius * std::sin (angle)), (int) (cy - radius * std::cos (angle))).getFloatAlpha();
            lowest = std::min (lowest, alpha);
            highest = std::max (highest, alpha);
        }
        // A round outline gives nearly the same alpha at every angle on one radius; a spread of
        // 0.2 or more fails.
        EXPECT_LT (highest - lowest, 0.2f) << "alpha varies with angle at radius " << radius;
    }
}

TEST (ResourceTable, AudioResourcesHaveTheirFormats)
{
    struct Case { const char* name; int channels, minFrames, maxFrames; };
    // Frame counts are exact except for the room, which may last 2 to 6 seconds: 88200 to 264600
    // frames at 44.1 kHz.
    const Case cases[] = { { "cab_1_wav", 1, 2048, 2048 }, { "cab_2_wav", 1, 2048, 2048 },
                           { "kestrovan_eq_wav", 2, 740, 740 }, { "metronome_click_wav", 2, 3007, 3007 },
                           { "STUDIO_ENV_wav", 2, 2 * 44100, 6 * 44100 } };

    for (const auto& c : cases)
    {
        const auto audio = audioNamed (c.name);
        EXPECT_EQ (audio.samples.getNumChannels(), c.channels) << c.name;
        EXPECT_GE (audio.samples.getNumSamples(), c.minFrames) << c.name;
        EXPECT_LE (audio.samples.getNumSamples(), c.maxFrames) << c.name;
        // Every audio resource must be stored at 44.1 kHz and 24 bits; the analyses below pass
        // that rate explicitly.
        EXPECT_EQ (audio.sampleRate, 44100.0) << c.name;
        EXPECT_EQ (audio.bitsPerSample, 24u) << c.name;
    }
}

TEST (ResourceTable, CabinetsAreEnergyMatchedAlignedAndSoundLikeCabinets)
{
    const auto first = audioNamed ("cab_1_wav").samples, second = audioNamed ("cab_2_wav").samples;
    // Energies must match within 1% of the first, so switching cabinets changes level by at most
    // about 0.04 dB.
    EXPECT_NEAR (energy (first, 0), energy (second, 0), 0.01 * energy (first, 0));
    // getEnd of findMinMax is the largest sample value, so the maximum over the first 64 samples
    // must equal the maximum over the whole response.
    EXPECT_NEAR (first.findMinMax (0, 0, 64).getEnd(), first.findMinMax (0, 0, first.getNumSamples()).getEnd(), 1.0e-6)
        << "the first cabinet's peak is not at its start";

    for (const auto* cabinet : { &first, &second })
    {
        // 800 Hz is the reference: 100 Hz and 2600 Hz must rise above it, 40 Hz must fall below
        // it, and 9 kHz must lie more than 20 dB below it.
        const auto mid = responseDb (*cabinet, 0, 800.0, 44100.0);
        EXPECT_GT (responseDb (*cabinet, 0, 100.0, 44100.0), mid) << "no low resonance";
        EXPECT_GT (responseDb (*cabinet, 0, 2600.0, 44100.0), mid) << "no presence";
        EXPECT_LT (responseDb (*cabinet, 0, 9000.0, 44100.0), mid - 20.0) << "top end not rolled off";
        EXPECT_LT (responseDb (*cabinet, 0, 40.0, 44100.0), mid) << "sub-bass not rolled off";
    }

    // Blending half and half must not dip against either response anywhere that matters.
    // Below 1 kHz the responses are smooth and are compared frequency by frequency;
    // above it each has its own narrow notches (cone, microphone, cabinet), so the
    // blend is compared with them in third-octave bands, as the ear hears the tone.
    const auto length = std::min (first.getNumSamples(), second.getNumSamples());
    // The blend is 0.5·first + 0.5·second over the shorter length, built by copying, halving, then
    // adding the other at half gain.
    juce::AudioBuffer<float> blend (1, length);
    blend.copyFrom (0, 0, first, 0, 0, length);
    blend.applyGain (0.5f);
    blend.addFrom (0, 0, second, 0, 0, length, 0.5f);
    const auto bandPower = [] (const juce::AudioBuffer<float>& ir, double centre)
    {
        double sum = 0.0;
        const int points = 48;
        for (int i = 0; i < points; ++i)
        {
            // Spreads 48 points evenly in log frequency over a third of an octave centred on
            // centre: the first is at about centre·0.893 and the last at about centre·1.120.
            const auto f = centre * std::pow (2.0, (i + 0.5) / points / 3.0 - 1.0 / 6.0);
            // Each dB reading is turned back into linear power before averaging, so the band value
            // is a mean power, not a mean of decibels.
            sum += std::pow (10.0, responseDb (ir, 0, f, 44100.0) / 10.0);
        }
        return sum / points;
    };
    // Steps by a factor of 1.25 from 80 Hz: 80, 100, 125 up to 931 Hz are compared point by point,
    // then 1164 Hz up to about 4547 Hz band by band.
    for (double f = 80.0; f < 5000.0; f *= 1.25)
    {
        if (f < 1000.0)
        {
            const auto a = std::pow (10.0, responseDb (first, 0, f, 44100.0) / 20.0);
            const auto b = std::pow (10.0, responseDb (second, 0, f, 44100.0) / 20.0);
            // The reference is the RMS of the two linear magnitudes, in dB, and the blend may fall
            // at most 1.5 dB below it. Two equal in-phase responses give a blend exactly at the
            // reference, while opposite phases cancel and fail.
            EXPECT_GT (responseDb (blend, 0, f, 44100.0), 20.0 * std::log10 (std::sqrt ((a * a + b * b) / 2.0)) - 1.5)
                << "blend dips at " << f << " Hz";
        }
        else
        {
            const auto powerMean = (bandPower (first, f) + bandPower (second, f)) / 2.0;
            EXPECT_GT (10.0 * std::log10 (bandPower (blend, f)), 10.0 * std::log10 (powerMean) - 1.5)
                << "blend dips in the third octave around " << f << " Hz";
        }
    }
}

TEST (ResourceTable, EqualisationIsNearUnityAndRoomIsDecorrelated)
{
    const auto eq = audioNamed ("kestrovan_eq_wav").samples;
    // The equalisation must stay within ±3 dB of 0 dB from 100 Hz to 8 kHz.
    for (const double f : { 100.0, 500.0, 1000.0, 3000.0, 8000.0 })
        EXPECT_NEAR (responseDb (eq, 0, f, 44100.0), 0.0, 3.0) << f << " Hz";

    const auto room = audioNamed ("STUDIO_ENV_wav").samples;
    // 4410 samples skip the first 100 ms at 44.1 kHz, so only the tail is compared.
    const int tailStart = 4410;
    double product = 0.0;
    for (int i = tailStart; i < room.getNumSamples(); ++i)
        product += (double) room.getSample (0, i) * room.getSample (1, i);
    // Normalised cross-correlation of the two tails: the product sum divided by the geometric mean
    // of their energies, which is at most 1 in magnitude; below 0.2 the channels are largely
    // independent.
    EXPECT_LT (std::abs (product) / std::sqrt (energy (room, 0, tailStart) * energy (room, 1, tailStart)), 0.2);
    const auto lastQuarter = room.getNumSamples() * 3 / 4;
    // The last quarter must hold under 0.1% of the total energy, that is, at least 30 dB down.
    EXPECT_LT (energy (room, 0, lastQuarter), 0.001 * energy (room, 0)) << "the room does not decay";

    const auto click = audioNamed ("metronome_click_wav").samples;
    // At 44.1 kHz, 441 samples are the first 10 ms and 2205 samples are 50 ms; the click must peak
    // above 0.5 early and stay under 0.01 from 50 ms until 50 ms before its end.
    EXPECT_GT (click.getMagnitude (0, 0, 441), 0.5f) << "no attack in the first 10 ms";
    EXPECT_LT (click.getMagnitude (0, 2205, click.getNumSamples() - 2205), 0.01f) << "the click rings past 50 ms";
}

TEST (ResourceTable, FontsAndSvgLoad)
{
    for (const auto& name : namesInTable())
    {
        // Every name ending in _ttf is checked, so a new font added to the table is covered
        // without editing this test.
        if (! juce::String (name).endsWith ("_ttf"))
            continue;
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name.c_str(), size);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr) << name;
        // A nine-letter word at height 20 must be wider than 20 pixels, which shows that the
        // typeface yields real glyph widths.
        EXPECT_GT (juce::Font (typeface).withHeight (20.0f).getStringWidthFloat ("Kestrovan"), 20.0f) << name;
    }

    EXPECT_NE (juce::Drawable::createFromImageData (BinaryData::folder_svg, (size_t) BinaryData::folder_svgSize), nullptr);
}

TEST (EmbeddedPresetLookup, PresetNamesBecomeResourceNames)
{
    // The cases fix the mapping: spaces become underscores, punctuation and non-ASCII bytes are
    // dropped, and a name starting with a digit gets a leading underscore. "Rock & Roll" keeps
    // both spaces, giving two underscores.
    const std::pair<const char*, const char*> cases[] = {
        { "My Tone", "My_Tone" },
        { "Rock & Roll", "Rock__Roll" },
        { "80's Lead", "_80s_Lead" },
        { "Hi-Gain, \"Tight\"", "HiGain_Tight" },
        { "Cl\xc3\xa1sico", "Clsico" },
        { "", "" } };

    for (const auto& [preset, expected] : cases)
        EXPECT_EQ (EmbeddedPresetLookup::resourceBaseNameFor (juce::String::fromUTF8 (preset)), expected) << preset;
}

TEST (EmbeddedPresetLookup, UnknownPresetPrintsTheErrorLineAndGivesNothing)
{
    int size = 99;
    // Standard output is captured around this single call so the exact error line can be compared.
    testing::internal::CaptureStdout();
    const auto* data = EmbeddedPresetLookup::getEmbeddedPresetData ("My Tone", size);
    const auto printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ (data, nullptr);
    EXPECT_EQ (size, 0);
    // The message carries the converted resource base name, not the preset name as given.
    EXPECT_EQ (printed, "Error, can't get file - My_Tone\n");
}
