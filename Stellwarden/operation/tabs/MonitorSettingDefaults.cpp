/*
 * Fills the settings records with starting values that depend on the model's family and number and
 * on the kind of input. DefaultsModelOf reduces the model and input to a few plain facts, and the
 * loaders work from those alone. Each block is reset as a whole before its own values are
 * assigned, so nothing from an earlier model survives in it. ResetMonitorSettings runs the full
 * sequence, selecting the model first because the facts are read from it.
 */
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"

#include "Stellwarden/dispatch/CModelCode.h"

void LoadScreenDefaults(const SettingDefaultsModel& model, ST_SCREEN_SETTING* screen) {
    const bool analog = model.analogPcInput;
    *screen = ST_SCREEN_SETTING{};
    // 127 applies only to an analogue PC input before family 5; the same input from family 5 on
    // gets 600, as do all other inputs.
    screen->CLCK = analog && !model.family5OrLater ? 127 : 600;
    screen->PHSE = 31;
    screen->HPOS = analog ? 0 : 50;
    screen->VPOS = analog ? 0 : 50;
    screen->HSIZ = 50;
    screen->VSIZ = 50;
    screen->HRES = 300;
    screen->VRES = 200;
}

namespace {

void LoadPictureDefaults(const SettingDefaultsModel& model, ST_PICTURE_SETTING* picture) {
    // One value serves red, green and blue alike: 256 from family 4 on, 128 before.
    const int colourTemperature = model.family4OrLater ? 256 : 128;
    *picture = ST_PICTURE_SETTING{};
    picture->CONT = 30;
    picture->BLVL = 30;
    picture->TINT = 30;
    picture->COLR = 30;
    picture->SHRP = model.family4OrLater ? 12 : 10;
    picture->GAMM = 6;
    picture->CTMP = 13;
    picture->CRTR = colourTemperature;
    picture->CRTG = colourTemperature;
    picture->CRTB = colourTemperature;
    picture->TDNR = 1;
    picture->YCSP = 1;
    picture->LODI = 3;
    picture->ANGA = 64;
    picture->ANOF = 64;
    picture->PTDR = 15;
    picture->PTDG = 15;
    picture->PTDB = 15;
    // Positions 0 to 10 start with 1, later ones with 0.
    for (int position = 0; position < kSettingInputCount; ++position)
        picture->rgbRange[position] = position <= 10 ? 1 : 0;
}

void LoadControlDefaults(const SettingDefaultsModel& model, ST_CONTROL_SETTING* control) {
    *control = ST_CONTROL_SETTING{};
    control->WIDE = 1;
    control->VLMP = 31;
    // Within family 7, model number 4 gets 23 and number 3 gets 25; every other model keeps the 31
    // set above.
    if (model.family == 7 && model.modelNumber == 4)
        control->VLMP = 23;
    else if (model.family == 7 && model.modelNumber == 3)
        control->VLMP = 25;
    control->VOLM = 15;
}

void LoadSetupDefaults(const SettingDefaultsModel& model, ST_SETUP_SETTING* setup) {
    const bool newer = model.family7OrLater;
    *setup = ST_SETUP_SETTING{};
    setup->MINT = 10;
    setup->LANG = 14;
    setup->STBM = newer ? 0 : 1;
    setup->HDAW = 1;
    setup->HPCT = 1;
    setup->HPCH = 1;
    // These three share the values 0, 30 and 31 in a different order: 30, 31, 0 from family 7 on,
    // and 0, 30, 31 before.
    setup->OPDD = newer ? 30 : 0;
    setup->OPSL = newer ? 31 : 30;
    setup->OPDL = newer ? 0 : 31;
}

void LoadOptionDefaults(ST_OPTION_SETTING* option) {
    // Indexed by the same position as audioSelect, so the entries must follow the order of the
    // inputs.
    static constexpr int kAudioSelect[kSettingInputCount] = {1, 1, 0, 1, 1, 2, 0, 3, 3, 3, 3, 3, 3, 3};
    *option = ST_OPTION_SETTING{};
    option->QSAV = 1;
    option->AADJ = 1;
    option->PMNG = 1;
    option->AIVP = 1;
    for (int position = 0; position < kSettingInputCount; ++position)
        option->audioSelect[position] = kAudioSelect[position];
}

void LoadFunctionDefaults(ST_FUNCTION_SETTING* function) {
    *function = ST_FUNCTION_SETTING{};
    function->TALT = 2;
    function->ALTG = 2;
}

// The values are assigned by position, so reordering the members of ST_QXB_SETTING would silently
// shift them.
void LoadBoardDefaults(ST_QXB_SETTING* board) {
    *board = ST_QXB_SETTING{7, 20, 0, 0, 0, 0, 4, 2, 2, 0};
}

} // namespace

SettingDefaultsModel DefaultsModelOf(const CModelCode& model, int inputMode) {
    SettingDefaultsModel facts;
    facts.family = model.Family();
    facts.modelNumber = model.ModelNumber();
    facts.family4OrLater = model.IsFamily4OrLater();
    facts.family5OrLater = model.IsFamily5OrLater();
    facts.family7OrLater = model.IsFamily7OrLater();
    // Both tests must hold: an analogue input without a PC input name gets the same screen
    // defaults as a digital one.
    facts.analogPcInput = GetPcInputName(inputMode) != nullptr && IsAnalogInput(inputMode);
    return facts;
}

void LoadMonitorSettingDefaults(const SettingDefaultsModel& model, int language, ST_MONITOR_SETTING* settings,
                                ST_QXB_SETTING* boardSettings) {
    LoadScreenDefaults(model, &settings->screen);
    LoadPictureDefaults(model, &settings->picture);
    LoadControlDefaults(model, &settings->control);
    settings->cmsHue = ST_CMS_SETTING{};
    settings->cmsSaturation = ST_CMS_SETTING{};
    settings->cmsValue = ST_CMS_SETTING{};
    settings->audio = ST_AUDIO_SETTING{};
    LoadBoardDefaults(boardSettings);
    LoadSetupDefaults(model, &settings->setup);
    LoadOptionDefaults(&settings->option);
    LoadFunctionDefaults(&settings->function);
    // Must follow LoadSetupDefaults, which resets the block and sets LANG to 14; that 14 remains
    // only for models before family 4.
    if (model.family4OrLater)
        settings->setup.LANG = language;
    settings->pipActive = 0;
    settings->videoWallActive = 0;
    settings->BCLM = 0;
    settings->BCLB = 255;
    settings->IDST = 0;
    settings->rcReceived = 0;
}

void ResetMonitorSettings(CModelCode* model, const char* modelName, int modelFlags, int inputMode, int language,
                          ST_MONITOR_SETTING* settings, ST_QXB_SETTING* boardSettings) {
    model->SetModelName(modelName, modelFlags);
    LoadMonitorSettingDefaults(DefaultsModelOf(*model, inputMode), language, settings, boardSettings);
}

void MarkAllReceived(ST_MONITOR_SETTING* settings, int received) {
    // The flags are listed by hand, so a block added to the settings is marked only once its flag
    // is added here.
    for (int* flag : {&settings->control.received, &settings->screen.received, &settings->picture.received,
                      &settings->audio.received, &settings->cmsHue.received, &settings->cmsSaturation.received,
                      &settings->cmsValue.received, &settings->setup.received, &settings->option.received,
                      &settings->function.received})
        *flag = received;
}
