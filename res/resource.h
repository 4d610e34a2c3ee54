// Resource ids of Bixo.exe.
#pragma once

// Application
#define IDR_MAINFRAME                   128
#define IDD_ABOUTBOX                    100

// Framework command ids
#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT                    0xE140
#endif
#ifndef ID_APP_EXIT
// The guard lets a definition from an earlier header stand. The value has to fit in 16 bits,
// because WM_COMMAND carries the id in the low word of wParam.
#define ID_APP_EXIT                     0xE141
#endif

// -- generated art, dialogs and strings: ids below --

// Dialog templates
#define IDD_BRIGHTNESS_UI                       231
// Windows looks up a resource by type and id together, so an id has to be unique only among
// resources of its own type.
#define IDD_VOLUME_UI                           263
#define IDD_WIRELESS_BACKGROUND                 291
#define IDD_WIRELESS_CONTROL                    297
#define IDD_FLIGHTMODE                          302

// Controls
#ifndef IDC_STATIC
#define IDC_STATIC                              (-1)
#endif
// Control ids are looked up within one dialog, so they need to be unique only there and may equal
// a resource id.
#define IDC_FLYMODE                             1011
#define IDC_FLIGHTMODE_TEXT1                    1019
#define IDC_FLIGHTMODE_TEXT2                    1020
#define IDC_3G                                  1026
#define IDC_BT                                  1027
#define IDC_WIFI                                1028
#define IDC_FLIGHTMODE_PICTURE                  1033

// Strings of the flight-mode notice (one string-table block, 128 to 143)
#define IDS_FLIGHTMODE_TEXT1                    129
// Strings are stored in blocks of 16, numbered id / 16 + 1. Ids 129 to 132 all fall in block 9; an
// id of 144 would start block 10.
#define IDS_FLIGHTMODE_TEXT2                    130
#define IDS_FLIGHTMODE_TITLE                    131
#define IDS_FLIGHTMODE_OK                       132

// Icons and bitmaps
#define IDI_FLIGHTMODE                          312
#define IDB_FLIGHTMODE                          303
#define IDB_FLYMODE_OFF                         293
// Here the "on" picture is the "off" id plus one, as for BT and WIFI below, but the 3G pair runs
// the other way round. Choose by name, not by adding the state to a base id.
#define IDB_FLYMODE_ON                          294
#define IDB_3G_ON                               295
#define IDB_3G_OFF                              296
#define IDB_BT_OFF                              298
#define IDB_BT_ON                               299
#define IDB_WIFI_OFF                            300
#define IDB_WIFI_ON                             301

// Click sounds (type "WAVE")
#define IDR_WAVE_CLICK                          238
// "WAVE" is a type named by a string, so a lookup must pass that name along with the id.
#define IDR_WAVE_CLICK_12DB                     314

// Pictures (type "PNG"); the suffix is the level the picture shows
#define IDR_PNG_BRIGHTNESS_DOWN_0               251
#define IDR_PNG_BRIGHTNESS_DOWN_1               252
#define IDR_PNG_BRIGHTNESS_DOWN_2               253
#define IDR_PNG_BRIGHTNESS_DOWN_3               254
#define IDR_PNG_BRIGHTNESS_DOWN_4               255
#define IDR_PNG_BRIGHTNESS_DOWN_5               256
#define IDR_PNG_BRIGHTNESS_DOWN_6               257
#define IDR_PNG_BRIGHTNESS_DOWN_7               258
#define IDR_PNG_BRIGHTNESS_DOWN_8               259
#define IDR_PNG_BRIGHTNESS_DOWN_9               260
#define IDR_PNG_BRIGHTNESS_DOWN_10              261
#define IDR_PNG_BRIGHTNESS_DOWN_11              262
// Levels 0 to 11 run in order from 251, so level 5 is 256, but level 12 sits below them at 250.
// Adding 12 to the base would give 263, which is no picture.
#define IDR_PNG_BRIGHTNESS_DOWN_12              250

// This set follows no single run: level 0 is 239, levels 1 and 2 are 233 and 234, levels 3 to 11
// are 241 to 249, and level 12 is 240. An id has to come from a table or a switch, not from a sum.
#define IDR_PNG_BRIGHTNESS_UP_0                 239
#define IDR_PNG_BRIGHTNESS_UP_1                 233
#define IDR_PNG_BRIGHTNESS_UP_2                 234
#define IDR_PNG_BRIGHTNESS_UP_3                 241
#define IDR_PNG_BRIGHTNESS_UP_4                 242
#define IDR_PNG_BRIGHTNESS_UP_5                 243
#define IDR_PNG_BRIGHTNESS_UP_6                 244
#define IDR_PNG_BRIGHTNESS_UP_7                 245
#define IDR_PNG_BRIGHTNESS_UP_8                 246
#define IDR_PNG_BRIGHTNESS_UP_9                 247
#define IDR_PNG_BRIGHTNESS_UP_10                248
#define IDR_PNG_BRIGHTNESS_UP_11                249
#define IDR_PNG_BRIGHTNESS_UP_12                240

#define IDR_PNG_VOLUME_DOWN_0                   265
#define IDR_PNG_VOLUME_DOWN_1                   266
#define IDR_PNG_VOLUME_DOWN_2                   267
#define IDR_PNG_VOLUME_DOWN_3                   268
#define IDR_PNG_VOLUME_DOWN_4                   269
#define IDR_PNG_VOLUME_DOWN_5                   270
#define IDR_PNG_VOLUME_DOWN_6                   271
#define IDR_PNG_VOLUME_DOWN_7                   272
#define IDR_PNG_VOLUME_DOWN_8                   273
#define IDR_PNG_VOLUME_DOWN_9                   274
#define IDR_PNG_VOLUME_DOWN_10                  275
#define IDR_PNG_VOLUME_DOWN_11                  276
// Level 12 again stands just before level 0. 265 + 12 would be 277, which is the volume-up picture
// for level 12.
#define IDR_PNG_VOLUME_DOWN_12                  264

#define IDR_PNG_VOLUME_UP_0                     278
#define IDR_PNG_VOLUME_UP_1                     279
#define IDR_PNG_VOLUME_UP_2                     280
#define IDR_PNG_VOLUME_UP_3                     281
#define IDR_PNG_VOLUME_UP_4                     282
#define IDR_PNG_VOLUME_UP_5                     283
#define IDR_PNG_VOLUME_UP_6                     284
#define IDR_PNG_VOLUME_UP_7                     285
#define IDR_PNG_VOLUME_UP_8                     286
#define IDR_PNG_VOLUME_UP_9                     287
#define IDR_PNG_VOLUME_UP_10                    288
#define IDR_PNG_VOLUME_UP_11                    289
// Levels 0 to 11 are 278 to 289 and level 12 is 277. Computing 278 + 12 would give 290 and show
// the mute picture instead.
#define IDR_PNG_VOLUME_UP_12                    277

// Mute has one picture for both directions and no level suffix.
#define IDR_PNG_VOLUME_MUTE                     290
#define IDR_PNG_WIRELESS_BACK_3G                292
// Stands apart from the 3G background at 292, so neither id can be derived from the other.
#define IDR_PNG_WIRELESS_BACK                   313
