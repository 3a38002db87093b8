#pragma once

// The program keeps no settings between runs, but the toolkit's own widgets would: its open-file
// dialog reads and writes its folder history in the user's "QtProject" settings file as it comes
// and goes. Points every settings file of the user's at a folder that cannot exist, so that
// nothing is read from one and nothing is written. Called once, before any window is built.
void keepSettingsNowhere();
