// The pad mapping in config.ini, the binding capture that writes it, and the
// menu's labels and button latch.
#include "input_fixture.h"

namespace {

using inputtest::InputTest;
namespace b = qv::button;

class MappingTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        setenv("QV_PAD_CONFIG", config().c_str(), 1);
        // The game font of these tests shows upper-case letters, digits and
        // spaces, and no accented letter.
        qv::set_font_services(
            {[](char c, uint16_t*) { return std::isupper(c) || std::isdigit(c) || c == ' '; }, nullptr});
    }
    std::filesystem::path config() const { return dir() / "pad.ini"; }
    std::string text() const { return testkit::read_text(config()); }
};

TEST_F(MappingTest, NamesAndLabels) {
    bool valid = false;
    struct Button {
        const char* name;
        uint16_t mask;
        bool valid;
    };
    for (const Button& c : {Button{"a", b::A, true}, Button{"CUP", b::CUP, true}, Button{"None", 0, true},
                            Button{"nada", 0, true}, Button{"", 0, true}, Button{"x", 0, false}}) {
        EXPECT_EQ(qv::n64_button_from_name(c.name, &valid), c.mask) << c.name;
        EXPECT_EQ(valid, c.valid) << c.name;
    }
    EXPECT_EQ(qv::n64_button_name(b::CRIGHT), "CRIGHT");
    for (uint16_t m : {0, 0x0040, 0x0080, b::A | b::B}) EXPECT_EQ(qv::n64_button_name(m), "NONE");
    EXPECT_EQ(qv::stick_axis_from_label("eje rx+"), 8);
    EXPECT_EQ(qv::stick_axis_from_label("EJE Z"), 0);
    EXPECT_EQ(qv::stick_axis_label(3), "EJE X-");
    EXPECT_EQ(qv::stick_axis_label(9), "-");
    EXPECT_EQ(qv::scancode_config_name(SDL_SCANCODE_Q), "Q");
    EXPECT_EQ(qv::scancode_config_name(SDL_SCANCODE_LSHIFT), "sc_225");
    EXPECT_EQ(qv::scancode_from_config_name("left shift"), SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(qv::scancode_from_config_name("sc_4"), SDL_SCANCODE_A);
    EXPECT_EQ(qv::scancode_from_config_name("SC_0225"), SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(qv::scancode_from_config_name("sc_600"), 0);
    EXPECT_EQ(qv::scancode_from_config_name("nokey"), 0);
    EXPECT_EQ(qv::axis_slot_from_name("AXIS_LEFT"), 2);
    EXPECT_EQ(qv::axis_slot_from_name("axis"), -1);
}

TEST_F(MappingTest, BadLinesAreLoggedOrSkipped) {
    testkit::write_text(config(),
                        "a = b\n"  // before any section: skipped
                        "[game]\n"
                        "A = Z\n"        // upper-case key: logged
                        "a = z   # Z\n"  // comment after the value
                        "b = banana\n"   // unknown button: logged
                        "cstick = On\n"  // only the four exact values turn it on
                        "no equals sign\n"
                        "[menu]\n"
                        "x = none\n"
                        "[keys]\n"
                        "Q = cup\n"
                        "Q = banana\n"       // bad value: silent
                        "nokey = a\n"        // unknown key: silent
                        "axis_up = nokey\n"  // leaves the slot
                        "axis_down_gp = EJE RY+\n"
                        "[other]\n"
                        "a = a\n");
    const std::string err = stderr_of([] { qv::load_pad_mapping(); });
    EXPECT_NE(err.find("[PAD] config.ini: entrada ignorada 'A=Z'\n"), std::string::npos);
    EXPECT_NE(err.find("[PAD] config.ini: entrada ignorada 'b=banana'\n"), std::string::npos);
    EXPECT_EQ(err.find("nokey"), std::string::npos);
    EXPECT_EQ(err.find("'Q="), std::string::npos);
    EXPECT_NE(err.find("[PAD] game: A=Z B=B X=Z Y=CDOWN LB=L RB=R Back=B Start=START cstick=off\n"), std::string::npos);
    EXPECT_NE(err.find("[PAD] menu: A=A B=B X=NONE Y=CDOWN"), std::string::npos);
    // The keys section replaced the default keys.
    EXPECT_EQ(qv::key_bindings(), (std::map<int, uint16_t>{{SDL_SCANCODE_Q, b::CUP}}));
    EXPECT_EQ(qv::axis_keys()[0], SDL_SCANCODE_W);
    EXPECT_EQ(qv::axis_sources(), (std::array<int, 4>{1, 5, 3, 4}));
}

TEST_F(MappingTest, KeysHeaderWithACommentKeepsTheDefaults) {
    testkit::write_text(config(), "[keys] # mine\nQ = cup\n");
    qv::load_pad_mapping();
    EXPECT_EQ(qv::key_bindings().size(), 12u);
    EXPECT_EQ(qv::key_bindings().at(SDL_SCANCODE_Q), b::CUP);
}

TEST_F(MappingTest, SavedMappingReadsBackTheSame) {
    testkit::write_text(config(), "# mine\n[video]\nwm = windowed\n[game]\nstart = l # comment\n");
    qv::load_pad_mapping();
    qv::game_pad_mapping().a = b::Z;
    qv::game_pad_mapping().cstick = false;
    qv::menu_pad_mapping().y = 0;
    qv::key_bindings().erase(SDL_SCANCODE_R);
    qv::key_bindings()[SDL_SCANCODE_LSHIFT] = b::B;
    qv::axis_keys()[1] = SDL_SCANCODE_X;
    qv::axis_sources()[3] = 0;
    const qv::PadMapping game = qv::game_pad_mapping(), menu = qv::menu_pad_mapping();
    const auto keys = qv::key_bindings();
    const auto axes = qv::axis_keys();
    const auto sources = qv::axis_sources();
    qv::save_key_bindings();
    qv::save_pad_mapping();
    const std::string saved = text();
    // New keys go right after the header; the line of a known key is rewritten where it stands.
    EXPECT_EQ(saved.rfind("# mine\n[video]\nwm = windowed\n[game]\na = Z\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("\ncstick = off\nstart = L\n\n[keys]\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("sc_225 = B\n"), std::string::npos);
    EXPECT_NE(saved.find("axis_right_gp = -\n"), std::string::npos);

    reset_all();
    qv::load_pad_mapping();
    const auto fields = [](const qv::PadMapping& m) { return qv::pad_mapping_entries(m); };
    EXPECT_EQ(fields(qv::game_pad_mapping()), fields(game));
    EXPECT_EQ(fields(qv::menu_pad_mapping()), fields(menu));
    EXPECT_EQ(qv::key_bindings(), keys);
    EXPECT_EQ(qv::axis_keys(), axes);
    EXPECT_EQ(qv::axis_sources()[0], sources[0]);
    EXPECT_EQ(qv::axis_sources()[3], 4) << "an unbound source is written '-', which reads back as no change";
}

TEST_F(MappingTest, MissingFileGetsTheTemplateUnlessTheVariableIsSet) {
    setenv("QV_PAD_CONFIG", "", 1);
    std::string err = stderr_of([] { qv::load_pad_mapping(); });
    EXPECT_NE(err.find("[PAD] config.ini no encontrada: mapeo por defecto\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir() / "config.ini"));

    reset_all();
    unsetenv("QV_PAD_CONFIG");
    err = stderr_of([] { qv::load_pad_mapping(); });
    EXPECT_NE(err.find("creada plantilla"), std::string::npos);
    const std::string tmpl = testkit::read_text(dir() / "config.ini");
    EXPECT_EQ(tmpl.rfind("# Quorvale Dirura - mapeo de mando", 0), 0u);
    EXPECT_NE(tmpl.find("cstick = on\n\n[menu]\na = A\n"), std::string::npos);
    EXPECT_NE(tmpl.find("\nmsaa = 8x\n"), std::string::npos);
    EXPECT_EQ(qv::key_bindings().size(), 11u);
}

TEST_F(MappingTest, CaptureAKeyForAButton) {
    qv::load_pad_mapping();
    set_key(SDL_SCANCODE_W, true);  // held when the capture starts: not taken
    qv::begin_binding_capture("cup");
    qv::poll_binding_capture();
    EXPECT_TRUE(qv::is_binding_capture_active());
    set_key(SDL_SCANCODE_Q, true);
    const std::string err = stderr_of([] { qv::poll_binding_capture(); });
    EXPECT_EQ(err, "[PAD] 'cup' <- tecla Q\n");
    EXPECT_FALSE(qv::is_binding_capture_active());
    EXPECT_TRUE(qv::binding_capture_cooldown());
    EXPECT_EQ(qv::key_bindings().count(SDL_SCANCODE_R), 0u) << "R loses C-UP";
    EXPECT_EQ(qv::key_bindings().at(SDL_SCANCODE_Q), b::CUP);
    EXPECT_NE(text().find("[keys]\n"), std::string::npos);
    EXPECT_NE(text().find("Q = CUP\n"), std::string::npos);
    EXPECT_EQ(text().find("R = CUP"), std::string::npos);
}

TEST_F(MappingTest, CapturePadButtonsAndEscape) {
    SDL_Joystick* pad = attach_pad();
    qv::load_pad_mapping();
    // B on the pad's X: b and back lose B, so Z leaves the pad.
    qv::begin_binding_capture("b");
    set_button(pad, SDL_CONTROLLER_BUTTON_X, true);
    qv::poll_binding_capture();
    set_button(pad, SDL_CONTROLLER_BUTTON_X, false);
    for (const qv::PadMapping* m : {&qv::game_pad_mapping(), &qv::menu_pad_mapping()}) {
        EXPECT_EQ(m->x, b::B);
        EXPECT_EQ(m->b, 0);
        EXPECT_EQ(m->back, 0);
    }
    EXPECT_NE(text().find("[menu]\na = A\nb = NONE\nx = B\n"), std::string::npos) << text();
    // Z on the guide button: unbound on the pad.
    qv::begin_binding_capture("z");
    set_button(pad, SDL_CONTROLLER_BUTTON_GUIDE, true);
    EXPECT_EQ(stderr_of([] { qv::poll_binding_capture(); }), "[PAD] 'z' <- boton mando 5\n");
    EXPECT_EQ(qv::pad_binding_label("z"), "-");
    // Escape wins over another new key.
    const auto keys = qv::key_bindings();
    qv::begin_binding_capture("a");
    set_key(SDL_SCANCODE_Q, true);
    set_key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(stderr_of([] { qv::poll_binding_capture(); }), "[PAD] captura cancelada\n");
    EXPECT_EQ(qv::key_bindings(), keys);
}

TEST_F(MappingTest, CaptureAStickDirection) {
    SDL_Joystick* pad = attach_pad();
    qv::begin_binding_capture("axis_left");
    set_axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    EXPECT_EQ(stderr_of([] { qv::poll_binding_capture(); }), "[PAD] eje 'axis_left' <- mando EJE RX-\n");
    EXPECT_EQ(qv::axis_sources()[2], 7);
    EXPECT_NE(text().find("axis_left_gp = EJE RX-\n"), std::string::npos);
}

TEST_F(MappingTest, LabelsAndLatch) {
    EXPECT_EQ(qv::pad_binding_label("cup"), "C-ARRIBA");
    EXPECT_EQ(qv::pad_binding_label("cdown"), "Y");
    EXPECT_EQ(qv::pad_binding_label("axis_up"), "EJE Y+");
    EXPECT_EQ(qv::pad_binding_label("nothing"), "-");
    EXPECT_EQ(qv::key_binding_label("start"), "ENTER");
    EXPECT_EQ(qv::key_binding_label("axis_right"), "D");
    EXPECT_EQ(qv::binding_sources_label("b"), "B / BACK / K");
    EXPECT_EQ(qv::binding_sources_label("axis_up"), "-");
    set_key(SDL_SCANCODE_J, true);
    EXPECT_EQ(qv::get_pressed_buttons(), b::A);
    EXPECT_EQ(qv::get_pressed_buttons(), 0);
}

}  // namespace
