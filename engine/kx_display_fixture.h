// Test fixture for the display's services: the engine's modules and the display started on the dummy driver.
#pragma once

#include "kx_display_setup.h"
#include "kx_dsp.h"
#include "kx_dsp_internal.h"
#include "kx_dsp_menu.h"
#include "kx_input.h"
#include "kx_test_support.h"
#include "win_queue.h"
#include "win_window.h"

#include <unistd.h>

#include <string>

// Brings the display up for one test on top of the engine fixture and takes it down afterwards.
// SetUp only fills in the configurations; the test then calls init for the window and the input,
// or start to have the window shown and the mode set as well. TearDown works after either, and
// after an init that failed.
class kx_display_test : public kx_engine_test, protected kx_display_setup {
protected:
    void SetUp() override
    {
        kx_engine_test::SetUp();
        static int serial = 0;
        // Process id and serial keep the name unique: kx_dsp_init gives up when it finds a window
        // of the same class.
        class_name = "kxdisplay_test_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        configure(class_name.c_str(), "Display services test", languages);
        config.multi_language = 1;
        start_config.mode = &mode;
        start_config.view = &view;
        plat_set_capture(true);
    }
    void TearDown() override
    {
        if (initialised)
            kx_dsp_shutdown();
        // Tested apart from initialised, because kx_dsp_init can still fail after it has created
        // the window.
        if (plat_is_window(config.main_window))
            plat_destroy_window(config.main_window);
        kx_inp_shutdown();
        plat_unregister_class(class_name.c_str());
        plat_flush_messages();
        plat_set_capture(false);
        kx_engine_test::TearDown();
    }

    void init()
    {
        ASSERT_EQ(kx_dsp_init(&config), 1);
        initialised = true;
        // The window is known only now: kx_dsp_init stores it in the configuration.
        inp_config.window = config.main_window;
        kx_inp_init(&inp_config);
    }
    // Start-up as the game does it: init, the window shown, start.
    void start()
    {
        init();
        plat_show_window(config.main_window, PLAT_SW_SHOW);
        kx_dsp_activate(1);
        ASSERT_EQ(kx_dsp_start(&start_config), 1);
    }
    // Dispatches what is queued (the posted messages) to the window procedures.
    void run_queue()
    {
        // At most 100 messages, so a procedure that keeps posting cannot hang the test. A quit
        // message is removed but not dispatched.
        plat_msg msg{};
        for (int i = 0; i < 100 && plat_peek_message(&msg, nullptr, 0, 0, PLAT_PM_REMOVE); ++i)
            if (msg.message != PLAT_WM_QUIT)
                plat_dispatch_message(&msg);
    }
    // Needs a successful init, as the index is not checked here and is -1 until a mode is found.
    const kx_video_mode& current() { return kx_dsp_g.modes[kx_dsp_g.current]; }

    // The French name is split because the hex escape would take the following "a" as another
    // digit. The null name ends the table.
    static constexpr kx_dsp_language languages[] = {{"English", "eng", 1},
                                                    {"Fran\xc3\xa7"
                                                     "ais",
                                                     "fre", 2},
                                                    {"Espa\xc3\xb1ol", "spa", 3},
                                                    {nullptr, nullptr, 0}};
    // The configuration points into this string, so it must not change after configure.
    std::string class_name;
    bool initialised = false;
    kx_inp_config inp_config{};
    kx_video_mode mode{};
    kx_bitmap view{};
    kx_dsp_start_config start_config{};
};
