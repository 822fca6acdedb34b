// The built-in worksheet and macro-sheet functions by id (0-380), and the names of the
// command equivalents. Argument counts 255 are not known: such a function can only be
// read through a token that carries its argument count.
#include "kelda/biff/formula/functions.h"

#include <algorithm>
#include <iterator>

namespace kelda::biff::formula {

namespace {

// Stands for a count that is not known, in the count columns of kFunctions. A row has it in both
// columns or in neither, so testing one of them is enough to tell. It is a marker and not a
// quantity: taken as a number, a lower limit of 255 would refuse a call with 2 arguments, so code
// that checks counts has to test for it before comparing. It cannot be mistaken for a real limit,
// as the largest known count in the table is 30. The one-letter name keeps the rows narrow enough
// to line up.
constexpr uint8_t U = kUnknownCount;

// The position of a row is the function id, and no id is stored, so the numbers at the right are
// only a reading aid. Rows may not be sorted, dropped or inserted in the middle. Each row holds
// the name, the smallest and the largest argument count, both included: IF (2, 3) takes two or
// three, PI (0, 0) none. Where the two agree, as in MID (3, 3), the count is fixed by the id
// alone. Ids without a proper name still need a row: the EXCELFUNC ones carry their id in the
// name, and row 255 has an empty name, which keeps RESET.TOOLBAR at 256.
constexpr FunctionInfo kFunctions[] = {
    {u"COUNT", 0, 30},             // 0
    {u"IF", 2, 3},                 // 1
    {u"ISNA", 1, 1},               // 2
    {u"ISERROR", 1, 1},            // 3
    {u"SUM", 0, 30},               // 4
    {u"AVERAGE", 1, 30},           // 5
    {u"MIN", 1, 30},               // 6
    {u"MAX", 1, 30},               // 7
    {u"ROW", 0, 1},                // 8
    {u"COLUMN", 0, 1},             // 9
    {u"NA", 0, 0},                 // 10
    {u"NPV", 2, 30},               // 11
    {u"STDEV", 1, 30},             // 12
    {u"DOLLAR", 1, 2},             // 13
    {u"FIXED", 1, 3},              // 14
    {u"SIN", 1, 1},                // 15
    {u"COS", 1, 1},                // 16
    {u"TAN", 1, 1},                // 17
    {u"ATAN", 1, 1},               // 18
    {u"PI", 0, 0},                 // 19
    {u"SQRT", 1, 1},               // 20
    {u"EXP", 1, 1},                // 21
    {u"LN", 1, 1},                 // 22
    {u"LOG10", 1, 1},              // 23
    {u"ABS", 1, 1},                // 24
    {u"INT", 1, 1},                // 25
    {u"SIGN", 1, 1},               // 26
    {u"ROUND", 2, 2},              // 27
    {u"LOOKUP", 2, 3},             // 28
    {u"INDEX", 2, 4},              // 29
    {u"REPT", 2, 2},               // 30
    {u"MID", 3, 3},                // 31
    {u"LEN", 1, 1},                // 32
    {u"VALUE", 1, 1},              // 33
    {u"TRUE", 0, 0},               // 34
    {u"FALSE", 0, 0},              // 35
    {u"AND", 1, 30},               // 36
    {u"OR", 1, 30},                // 37
    {u"NOT", 1, 1},                // 38
    {u"MOD", 2, 2},                // 39
    {u"DCOUNT", 3, 3},             // 40
    {u"DSUM", 3, 3},               // 41
    {u"DAVERAGE", 3, 3},           // 42
    {u"DMIN", 3, 3},               // 43
    {u"DMAX", 3, 3},               // 44
    {u"DSTDEV", 3, 3},             // 45
    {u"VAR", 1, 30},               // 46
    {u"DVAR", 3, 3},               // 47
    {u"TEXT", 2, 2},               // 48
    {u"LINEST", 1, 4},             // 49
    {u"TREND", 1, 4},              // 50
    {u"LOGEST", 1, 4},             // 51
    {u"GROWTH", 1, 4},             // 52
    {u"GOTO", 1, 1},               // 53
    {u"HALT", U, U},               // 54
    {u"RETURN", 1, 1},             // 55
    {u"PV", 3, 5},                 // 56
    {u"FV", 3, 5},                 // 57
    {u"NPER", 3, 5},               // 58
    {u"PMT", 3, 5},                // 59
    {u"RATE", 3, 6},               // 60
    {u"MIRR", 3, 3},               // 61
    {u"IRR", 1, 2},                // 62
    {u"RAND", 0, 0},               // 63
    {u"MATCH", 2, 3},              // 64
    {u"DATE", 3, 3},               // 65
    {u"TIME", 3, 3},               // 66
    {u"DAY", 1, 1},                // 67
    {u"MONTH", 1, 1},              // 68
    {u"YEAR", 1, 1},               // 69
    {u"WEEKDAY", 1, 2},            // 70
    {u"HOUR", 1, 1},               // 71
    {u"MINUTE", 1, 1},             // 72
    {u"SECOND", 1, 1},             // 73
    {u"NOW", 0, 0},                // 74
    {u"AREAS", 1, 1},              // 75
    {u"ROWS", 1, 1},               // 76
    {u"COLUMNS", 1, 1},            // 77
    {u"OFFSET", 3, 5},             // 78
    {u"ABSREF", 2, 2},             // 79
    {u"RELREF", 2, 2},             // 80
    {u"ARGUMENT", 0, 3},           // 81
    {u"SEARCH", 2, 3},             // 82
    {u"TRANSPOSE", 1, 1},          // 83
    {u"ERROR", 0, 2},              // 84
    {u"STEP", 0, 0},               // 85
    {u"TYPE", 1, 1},               // 86
    {u"ECHO", U, U},               // 87
    {u"SETNAME", U, U},            // 88
    {u"CALLER", U, U},             // 89
    {u"DEREF", U, U},              // 90
    {u"WINDOWS", U, U},            // 91
    {u"SERIES", 4, 4},             // 92
    {u"DOCUMENTS", U, U},          // 93
    {u"ACTIVE.CELL", U, U},        // 94
    {u"SELECTION", U, U},          // 95
    {u"RESULT", U, U},             // 96
    {u"ATAN2", 2, 2},              // 97
    {u"ASIN", 1, 1},               // 98
    {u"ACOS", 1, 1},               // 99
    {u"CHOOSE", 2, 30},            // 100
    {u"HLOOKUP", 3, 4},            // 101
    {u"VLOOKUP", 3, 4},            // 102
    {u"LINKS", U, U},              // 103
    {u"INPUT", U, U},              // 104
    {u"ISREF", 1, 1},              // 105
    {u"GET.FORMULA", U, U},        // 106
    {u"GET.NAME", U, U},           // 107
    {u"SET.VALUE", U, U},          // 108
    {u"LOG", 1, 2},                // 109
    {u"EXEC", 1, 4},               // 110
    {u"CHAR", 1, 1},               // 111
    {u"LOWER", 1, 1},              // 112
    {u"UPPER", 1, 1},              // 113
    {u"PROPER", 1, 1},             // 114
    {u"LEFT", 1, 2},               // 115
    {u"RIGHT", 1, 2},              // 116
    {u"EXACT", 2, 2},              // 117
    {u"TRIM", 1, 1},               // 118
    {u"REPLACE", 4, 4},            // 119
    {u"SUBSTITUTE", 3, 4},         // 120
    {u"CODE", 1, 1},               // 121
    {u"NAMES", U, U},              // 122
    {u"DIRECTORY", U, U},          // 123
    {u"FIND", 2, 3},               // 124
    {u"CELL", 1, 2},               // 125
    {u"ISERR", 1, 1},              // 126
    {u"ISTEXT", 1, 1},             // 127
    {u"ISNUMBER", 1, 1},           // 128
    {u"ISBLANK", 1, 1},            // 129
    {u"T", 1, 1},                  // 130
    {u"N", 1, 1},                  // 131
    {u"FOPEN", U, U},              // 132
    {u"FCLOSE", U, U},             // 133
    {u"FSIZE", U, U},              // 134
    {u"FREADLN", U, U},            // 135
    {u"FREAD", U, U},              // 136
    {u"FWRITELN", U, U},           // 137
    {u"FWRITE", U, U},             // 138
    {u"FPOS", U, U},               // 139
    {u"DATEVALUE", 1, 1},          // 140
    {u"TIMEVALUE", 1, 1},          // 141
    {u"SLN", 3, 3},                // 142
    {u"SYD", 4, 4},                // 143
    {u"DDB", 4, 5},                // 144
    {u"GET.DEF", U, U},            // 145
    {u"REFTEXT", U, U},            // 146
    {u"TEXTREF", U, U},            // 147
    {u"INDIRECT", 1, 2},           // 148
    {u"REGISTER", U, U},           // 149
    {u"CALL", 1, 3},               // 150
    {u"ADD.BAR", U, U},            // 151
    {u"ADD.MENU", U, U},           // 152
    {u"ADD.COMMAND", U, U},        // 153
    {u"ENABLE.COMMAND", U, U},     // 154
    {u"CHECK.COMMAND", U, U},      // 155
    {u"RENAME.COMMAND", U, U},     // 156
    {u"SHOW.BAR", U, U},           // 157
    {u"DELETE.MENU", U, U},        // 158
    {u"DELETE.COMMAND", U, U},     // 159
    {u"GET.CHART.ITEM", U, U},     // 160
    {u"DIALOG.BOX", U, U},         // 161
    {u"CLEAN", 1, 1},              // 162
    {u"MDETERM", 1, 1},            // 163
    {u"MINVERSE", 1, 1},           // 164
    {u"MMULT", 2, 2},              // 165
    {u"FILES", U, U},              // 166
    {u"IPMT", 4, 6},               // 167
    {u"PPMT", 4, 6},               // 168
    {u"COUNTA", 0, 30},            // 169
    {u"CANCELKEY", U, U},          // 170
    {u"FOR", U, U},                // 171
    {u"WHILE", U, U},              // 172
    {u"BREAK", U, U},              // 173
    {u"NEXT", U, U},               // 174
    {u"INITIATE", U, U},           // 175
    {u"REQUEST", U, U},            // 176
    {u"POKE", U, U},               // 177
    {u"EXECUTE", U, U},            // 178
    {u"TERMINATE", U, U},          // 179
    {u"RESTART", U, U},            // 180
    {u"HELP", U, U},               // 181
    {u"GET.BAR", U, U},            // 182
    {u"PRODUCT", 0, 30},           // 183
    {u"FACT", 1, 1},               // 184
    {u"GET.CELL", 1, 2},           // 185
    {u"GET.WORKSPACE", 1, 1},      // 186
    {u"GET.WINDOW", 1, 2},         // 187
    {u"GET.DOCUMENT", 1, 2},       // 188
    {u"DPRODUCT", 3, 3},           // 189
    {u"ISNONTEXT", 1, 1},          // 190
    {u"GET.NOTE", U, U},           // 191
    {u"NOTE", U, U},               // 192
    {u"STDEVP", 1, 30},            // 193
    {u"VARP", 1, 30},              // 194
    {u"DSTDEVP", 3, 3},            // 195
    {u"DVARP", 3, 3},              // 196
    {u"TRUNC", 1, 2},              // 197
    {u"ISLOGICAL", 1, 1},          // 198
    {u"DCOUNTA", 3, 3},            // 199
    {u"DELETE.BAR", U, U},         // 200
    {u"UNREGISTER", U, U},         // 201
    {u"EXCELFUNC202", U, U},       // 202
    {u"EXCELFUNC203", U, U},       // 203
    {u"USDOLLAR", 1, 2},           // 204
    {u"FINDB", 2, 3},              // 205
    {u"SEARCHB", 2, 3},            // 206
    {u"REPLACEB", 4, 4},           // 207
    {u"LEFTB", 1, 2},              // 208
    {u"RIGHTB", 1, 2},             // 209
    {u"MIDB", 3, 3},               // 210
    {u"LENB", 1, 1},               // 211
    {u"ROUNDUP", 2, 2},            // 212
    {u"ROUNDDOWN", 2, 2},          // 213
    {u"ASC", 1, 1},                // 214
    {u"DBCS", 1, 1},               // 215
    {u"RANK", 2, 3},               // 216
    {u"EXCELFUNC217", U, U},       // 217
    {u"EXCELFUNC218", U, U},       // 218
    {u"ADDRESS", 2, 5},            // 219
    {u"DAYS360", 2, 3},            // 220
    {u"TODAY", 0, 0},              // 221
    {u"VDB", 5, 7},                // 222
    {u"ELSE", U, U},               // 223
    {u"ELSE.IF", U, U},            // 224
    {u"END.IF", 0, 0},             // 225
    {u"FOR.CELL", U, U},           // 226
    {u"MEDIAN", 1, 30},            // 227
    {u"SUMPRODUCT", 1, 30},        // 228
    {u"SINH", 1, 1},               // 229
    {u"COSH", 1, 1},               // 230
    {u"TANH", 1, 1},               // 231
    {u"ASINH", 1, 1},              // 232
    {u"ACOSH", 1, 1},              // 233
    {u"ATANH", 1, 1},              // 234
    {u"DGET", 3, 3},               // 235
    {u"CREATE.OBJECT", U, U},      // 236
    {u"VOLATILE", U, U},           // 237
    {u"LAST.ERROR", 0, 0},         // 238
    {u"CUSTOM.UNDO", U, U},        // 239
    {u"CUSTOM.REPEAT", U, U},      // 240
    {u"FORMULA.CONVERT", U, U},    // 241
    {u"GET.LINK.INFO", U, U},      // 242
    {u"TEXT.BOX", U, U},           // 243
    {u"INFO", 1, 1},               // 244
    {u"GROUP", U, U},              // 245
    {u"GET.OBJECT", U, U},         // 246
    {u"DB", 4, 5},                 // 247
    {u"PAUSE", U, U},              // 248
    {u"EXCELFUNC249", U, U},       // 249
    {u"EXCELFUNC250", U, U},       // 250
    {u"RESUME", U, U},             // 251
    {u"FREQUENCY", 2, 2},          // 252
    {u"ADD.TOOLBAR", U, U},        // 253
    {u"DELETE.TOOLBAR", U, U},     // 254
    {u"", U, U},                   // 255
    {u"RESET.TOOLBAR", U, U},      // 256
    {u"EVALUATE", 1, 1},           // 257
    {u"GET.TOOLBAR", U, U},        // 258
    {u"GET.TOOL", U, U},           // 259
    {u"SPELLING.CHECK", U, U},     // 260
    {u"ERROR.TYPE", 1, 1},         // 261
    {u"APP.TITLE", 0, 1},          // 262
    {u"WINDOW.TITLE", 0, 1},       // 263
    {u"SAVE.TOOLBAR", 0, 2},       // 264
    {u"ENABLE.TOOL", 3, 3},        // 265
    {u"PRESS.TOOL", 3, 3},         // 266
    {u"REGISTER.ID", 2, 3},        // 267
    {u"GET.WORKBOOK", 1, 2},       // 268
    {u"AVEDEV", 1, 30},            // 269
    {u"BETADIST", 3, 5},           // 270
    {u"GAMMALN", 1, 1},            // 271
    {u"BETAINV", 3, 5},            // 272
    {u"BINOMDIST", 4, 4},          // 273
    {u"CHIDIST", 2, 2},            // 274
    {u"CHIINV", 2, 2},             // 275
    {u"COMBIN", 2, 2},             // 276
    {u"CONFIDENCE", 3, 3},         // 277
    {u"CRITBINOM", 3, 3},          // 278
    {u"EVEN", 1, 1},               // 279
    {u"EXPONDIST", 3, 3},          // 280
    {u"FDIST", 3, 3},              // 281
    {u"FINV", 3, 3},               // 282
    {u"FISHER", 1, 1},             // 283
    {u"FISHERINV", 1, 1},          // 284
    {u"FLOOR", 2, 2},              // 285
    {u"GAMMADIST", 4, 4},          // 286
    {u"GAMMAINV", 3, 3},           // 287
    {u"CEILING", 2, 2},            // 288
    {u"HYPGEOMDIST", 4, 4},        // 289
    {u"LOGNORMDIST", 3, 3},        // 290
    {u"LOGINV", 3, 3},             // 291
    {u"NEGBINOMDIST", 3, 3},       // 292
    {u"NORMDIST", 4, 4},           // 293
    {u"NORMSDIST", 1, 1},          // 294
    {u"NORMINV", 3, 3},            // 295
    {u"NORMSINV", 1, 1},           // 296
    {u"STANDARDIZE", 3, 3},        // 297
    {u"ODD", 1, 1},                // 298
    {u"PERMUT", 2, 2},             // 299
    {u"POISSON", 3, 3},            // 300
    {u"TDIST", 3, 3},              // 301
    {u"WEIBULL", 4, 4},            // 302
    {u"SUMXMY2", 2, 2},            // 303
    {u"SUMX2MY2", 2, 2},           // 304
    {u"SUMX2PY2", 2, 2},           // 305
    {u"CHITEST", 2, 2},            // 306
    {u"CORREL", 2, 2},             // 307
    {u"COVAR", 2, 2},              // 308
    {u"FORECAST", 3, 3},           // 309
    {u"FTEST", 2, 2},              // 310
    {u"INTERCEPT", 2, 2},          // 311
    {u"PEARSON", 2, 2},            // 312
    {u"RSQ", 2, 2},                // 313
    {u"STEYX", 2, 2},              // 314
    {u"SLOPE", 2, 2},              // 315
    {u"TTEST", 4, 4},              // 316
    {u"PROB", 3, 4},               // 317
    {u"DEVSQ", 1, 30},             // 318
    {u"GEOMEAN", 1, 30},           // 319
    {u"HARMEAN", 1, 30},           // 320
    {u"SUMSQ", 0, 30},             // 321
    {u"KURT", 1, 30},              // 322
    {u"SKEW", 1, 30},              // 323
    {u"ZTEST", 2, 3},              // 324
    {u"LARGE", 2, 2},              // 325
    {u"SMALL", 2, 2},              // 326
    {u"QUARTILE", 2, 2},           // 327
    {u"PERCENTILE", 2, 2},         // 328
    {u"PERCENTRANK", 2, 3},        // 329
    {u"MODE", 1, 30},              // 330
    {u"TRIMMEAN", 2, 2},           // 331
    {u"TINV", 2, 2},               // 332
    {u"EXCELFUNC333", U, U},       // 333
    {u"MOVIE.COMMAND", U, U},      // 334
    {u"GET.MOVIE", U, U},          // 335
    {u"CONCATENATE", 0, 30},       // 336
    {u"POWER", 2, 2},              // 337
    {u"PIVOT.ADD.DATA", U, U},     // 338
    {u"GET.PIVOT.TABLE", U, U},    // 339
    {u"GET.PIVOT.FIELD", U, U},    // 340
    {u"GET.PIVOT.ITEM", U, U},     // 341
    {u"RADIANS", 1, 1},            // 342
    {u"DEGREES", 1, 1},            // 343
    {u"SUBTOTAL", 2, 30},          // 344
    {u"SUMIF", 2, 3},              // 345
    {u"COUNTIF", 2, 2},            // 346
    {u"COUNTBLANK", 1, 1},         // 347
    {u"SCENARIO.GET", U, U},       // 348
    {u"OPTIONS.LISTS.GET", U, U},  // 349
    {u"ISPMT", 4, 4},              // 350
    {u"DATEDIF", 3, 3},            // 351
    {u"DATESTRING", 1, 1},         // 352
    {u"NUMBERSTRING", 2, 2},       // 353
    {u"ROMAN", 1, 2},              // 354
    {u"OPEN.DIALOG", U, U},        // 355
    {u"SAVE.DIALOG", U, U},        // 356
    {u"VIEW.GET", U, U},           // 357
    {u"GETPIVOTDATA", 2, 30},      // 358
    {u"HYPERLINK", 1, 2},          // 359
    {u"PHONETIC", 1, 1},           // 360
    {u"AVERAGEA", 1, 30},          // 361
    {u"MAXA", 1, 30},              // 362
    {u"MINA", 1, 30},              // 363
    {u"STDEVPA", 1, 30},           // 364
    {u"VARPA", 1, 30},             // 365
    {u"STDEVA", 1, 30},            // 366
    {u"VARA", 1, 30},              // 367
    {u"BAHTTEXT", 1, 1},           // 368
    {u"THAIDAYOFWEEK", 1, 1},      // 369
    {u"THAIDIGIT", 1, 1},          // 370
    {u"THAIMONTHOFYEAR", 1, 1},    // 371
    {u"THAINUMSOUND", 1, 1},       // 372
    {u"THAINUMSTRING", 1, 1},      // 373
    {u"THAISTRINGLENGTH", 1, 1},   // 374
    {u"ISTHAIDIGIT", 1, 1},        // 375
    {u"ROUNDBAHTDOWN", 1, 1},      // 376
    {u"ROUNDBAHTUP", 1, 1},        // 377
    {u"THAIYEAR", 1, 1},           // 378
    {u"RTD", 2, 5},                // 379
    {u"ISHYPERLINK", 1, 1},        // 380
};
// Stops the build when a row is lost or added, since either moves the later rows away from their
// ids. Without the CHOOSE row (100), for example, VLOOKUP would slide from 102 to 101 and formulas
// calling HLOOKUP would be shown as VLOOKUP; the size would then be 380 and the check fails. It
// sees only the number of rows: two rows swapped, or one dropped and another doubled, still give
// 381, so compare the trailing numbers after an edit. When functions are appended at the end,
// raise the number here by as many.
static_assert(std::size(kFunctions) == 381);

// One command equivalent: its id and the name it is written with. The id is stored here, unlike in
// kFunctions, because the command ids have wide gaps (17 is followed by 22, 755 by 808), and a
// table indexed by position would be largely empty rows. Commands are numbered apart from
// functions, so one number can mean both: 1 is OPEN here and IF in kFunctions. The caller must
// therefore know which kind of id it has read before it chooses between commandName and
// builtinFunction. There are no argument counts here, so this table cannot tell how many operands
// a command takes.
struct Command {
  // The search key of commandName, compared as a whole number. It has to be unique in kCommands:
  // of two entries with the same id the search would stop at the first, and the second name could
  // not be reached. Zero is an ordinary id (BEEP) and does not mean that there is no command.
  uint16_t id;
  // Points at a string literal, which lives as long as the program, so the view can be handed out
  // without a copy and stays valid. An entry must not be given an empty name, because commandName
  // returns an empty view to say that the id is not in the table. The spelling is passed on
  // exactly as stored, including the mixed case of VBAActivate (324), the one name here with small
  // letters.
  std::u16string_view name;
};

// Must stay in rising order of id, because commandName finds an entry by halving the range and not
// by walking through it. A new command goes at the place of its number, not at the end: one with
// id 33 belongs between CALCULATION (32) and DATA.FIND (34). Put after 808 it would break the
// order, and the search for 33 would stop at 34 and report nothing. The gaps in the numbers are
// harmless and need no filler rows, and the length may change freely, as the search takes its
// bounds from the array itself.
constexpr Command kCommands[] = {
    {0, u"BEEP"},
    {1, u"OPEN"},
    {2, u"OPEN.LINKS"},
    {3, u"CLOSE.ALL"},
    {4, u"SAVE"},
    {5, u"SAVE.AS"},
    {6, u"FILE.DELETE"},
    {7, u"PAGE.SETUP"},
    {8, u"PRINT"},
    {9, u"PRINTER.SETUP"},
    {10, u"QUIT"},
    {11, u"NEW.WINDOW"},
    {12, u"ARRANGE.ALL"},
    {13, u"WINDOW.SIZE"},
    {14, u"WINDOW.MOVE"},
    {15, u"FULL"},
    {16, u"CLOSE"},
    {17, u"RUN"},
    {22, u"SET.PRINT.AREA"},
    {23, u"SET.PRINT.TITLES"},
    {24, u"SET.PAGE.BREAK"},
    {25, u"REMOVE.PAGE.BREAK"},
    {26, u"FONT"},
    {27, u"DISPLAY"},
    {28, u"PROTECT.DOCUMENT"},
    {29, u"PRECISION"},
    {30, u"A1.R1C1"},
    {31, u"CALCULATE.NOW"},
    {32, u"CALCULATION"},
    {34, u"DATA.FIND"},
    {35, u"EXTRACT"},
    {36, u"DATA.DELETE"},
    {37, u"SET.DATABASE"},
    {38, u"SET.CRITERIA"},
    {39, u"SORT"},
    {40, u"DATA.SERIES"},
    {41, u"TABLE"},
    {42, u"FORMAT.NUMBER"},
    {43, u"ALIGNMENT"},
    {44, u"STYLE"},
    {45, u"BORDER"},
    {46, u"CELL.PROTECTION"},
    {47, u"COLUMN.WIDTH"},
    {48, u"UNDO"},
    {49, u"CUT"},
    {50, u"COPY"},
    {51, u"PASTE"},
    {52, u"CLEAR"},
    {53, u"PASTE.SPECIAL"},
    {54, u"EDIT.DELETE"},
    {55, u"INSERT"},
    {56, u"FILL.RIGHT"},
    {57, u"FILL.DOWN"},
    {61, u"DEFINE.NAME"},
    {62, u"CREATE.NAMES"},
    {63, u"FORMULA.GOTO"},
    {64, u"FORMULA.FIND"},
    {65, u"SELECT.LAST.CELL"},
    {66, u"SHOW.ACTIVE.CELL"},
    {67, u"GALLERY.AREA"},
    {68, u"GALLERY.BAR"},
    {69, u"GALLERY.COLUMN"},
    {70, u"GALLERY.LINE"},
    {71, u"GALLERY.PIE"},
    {72, u"GALLERY.SCATTER"},
    {73, u"COMBINATION"},
    {74, u"PREFERRED"},
    {75, u"ADD.OVERLAY"},
    {76, u"GRIDLINES"},
    {77, u"SET.PREFERRED"},
    {78, u"AXES"},
    {79, u"LEGEND"},
    {80, u"ATTACH.TEXT"},
    {81, u"ADD.ARROW"},
    {82, u"SELECT.CHART"},
    {83, u"SELECT.PLOT.AREA"},
    {84, u"PATTERNS"},
    {85, u"MAIN.CHART"},
    {86, u"OVERLAY"},
    {87, u"SCALE"},
    {88, u"FORMAT.LEGEND"},
    {89, u"FORMAT.TEXT"},
    {90, u"EDIT.REPEAT"},
    {91, u"PARSE"},
    {92, u"JUSTIFY"},
    {93, u"HIDE"},
    {94, u"UNHIDE"},
    {95, u"WORKSPACE"},
    {96, u"FORMULA"},
    {97, u"FORMULA.FILL"},
    {98, u"FORMULA.ARRAY"},
    {99, u"DATA.FIND.NEXT"},
    {100, u"DATA.FIND.PREV"},
    {101, u"FORMULA.FIND.NEXT"},
    {102, u"FORMULA.FIND.PREV"},
    {103, u"ACTIVATE"},
    {104, u"ACTIVATE.NEXT"},
    {105, u"ACTIVATE.PREV"},
    {106, u"UNLOCKED.NEXT"},
    {107, u"UNLOCKED.PREV"},
    {108, u"COPY.PICTURE"},
    {109, u"SELECT"},
    {110, u"DELETE.NAME"},
    {111, u"DELETE.FORMAT"},
    {112, u"VLINE"},
    {113, u"HLINE"},
    {114, u"VPAGE"},
    {115, u"HPAGE"},
    {116, u"VSCROLL"},
    {117, u"HSCROLL"},
    {118, u"ALERT"},
    {119, u"NEW"},
    {120, u"CANCEL.COPY"},
    {121, u"SHOW.CLIPBOARD"},
    {122, u"MESSAGE"},
    {124, u"PASTE.LINK"},
    {125, u"APP.ACTIVATE"},
    {126, u"DELETE.ARROW"},
    {127, u"ROW.HEIGHT"},
    {128, u"FORMAT.MOVE"},
    {129, u"FORMAT.SIZE"},
    {130, u"FORMULA.REPLACE"},
    {131, u"SEND.KEYS"},
    {132, u"SELECT.SPECIAL"},
    {133, u"APPLY.NAMES"},
    {134, u"REPLACE.FONT"},
    {135, u"FREEZE.PANES"},
    {136, u"SHOW.INFO"},
    {137, u"SPLIT"},
    {138, u"ON.WINDOW"},
    {139, u"ON.DATA"},
    {140, u"DISABLE.INPUT"},
    {142, u"OUTLINE"},
    {143, u"LIST.NAMES"},
    {144, u"FILE.CLOSE"},
    {145, u"SAVE.WORKBOOK"},
    {146, u"DATA.FORM"},
    {147, u"COPY.CHART"},
    {148, u"ON.TIME"},
    {149, u"WAIT"},
    {150, u"FORMAT.FONT"},
    {151, u"FILL.UP"},
    {152, u"FILL.LEFT"},
    {153, u"DELETE.OVERLAY"},
    {155, u"SHORT.MENUS"},
    {159, u"SET.UPDATE.STATUS"},
    {161, u"COLOR.PALETTE"},
    {162, u"DELETE.STYLE"},
    {163, u"WINDOW.RESTORE"},
    {164, u"WINDOW.MAXIMIZE"},
    {166, u"CHANGE.LINK"},
    {167, u"CALCULATE.DOCUMENT"},
    {168, u"ON.KEY"},
    {169, u"APP.RESTORE"},
    {170, u"APP.MOVE"},
    {171, u"APP.SIZE"},
    {172, u"APP.MINIMIZE"},
    {173, u"APP.MAXIMIZE"},
    {174, u"BRING.TO.FRONT"},
    {175, u"SEND.TO.BACK"},
    {185, u"MAIN.CHART.TYPE"},
    {186, u"OVERLAY.CHART.TYPE"},
    {187, u"SELECT.END"},
    {188, u"OPEN.MAIL"},
    {189, u"SEND.MAIL"},
    {190, u"STANDARD.FONT"},
    {191, u"CONSOLIDATE"},
    {192, u"SORT.SPECIAL"},
    {193, u"GALLERY.3D.AREA"},
    {194, u"GALLERY.3D.COLUMN"},
    {195, u"GALLERY.3D.LINE"},
    {196, u"GALLERY.3D.PIE"},
    {197, u"VIEW.3D"},
    {198, u"GOAL.SEEK"},
    {199, u"WORKGROUP"},
    {200, u"FILL.GROUP"},
    {201, u"UPDATE.LINK"},
    {202, u"PROMOTE"},
    {203, u"DEMOTE"},
    {204, u"SHOW.DETAIL"},
    {206, u"UNGROUP"},
    {207, u"OBJECT.PROPERTIES"},
    {208, u"SAVE.NEW.OBJECT"},
    {209, u"SHARE"},
    {210, u"SHARE.NAME"},
    {211, u"DUPLICATE"},
    {212, u"APPLY.STYLE"},
    {213, u"ASSIGN.TO.OBJECT"},
    {214, u"OBJECT.PROTECTION"},
    {215, u"HIDE.OBJECT"},
    {216, u"SET.EXTRACT"},
    {217, u"CREATE.PUBLISHER"},
    {218, u"SUBSCRIBE.TO"},
    {219, u"ATTRIBUTES"},
    {220, u"SHOW.TOOLBAR"},
    {222, u"PRINT.PREVIEW"},
    {223, u"EDIT.COLOR"},
    {224, u"SHOW.LEVELS"},
    {225, u"FORMAT.MAIN"},
    {226, u"FORMAT.OVERLAY"},
    {227, u"ON.RECALC"},
    {228, u"EDIT.SERIES"},
    {229, u"DEFINE.STYLE"},
    {240, u"LINE.PRINT"},
    {243, u"ENTER.DATA"},
    {249, u"GALLERY.RADAR"},
    {250, u"MERGE.STYLES"},
    {251, u"EDITION.OPTIONS"},
    {252, u"PASTE.PICTURE"},
    {253, u"PASTE.PICTURE.LINK"},
    {254, u"SPELLING"},
    {256, u"ZOOM"},
    {259, u"INSERT.OBJECT"},
    {260, u"WINDOW.MINIMIZE"},
    {265, u"SOUND.NOTE"},
    {266, u"SOUND.PLAY"},
    {267, u"FORMAT.SHAPE"},
    {268, u"EXTEND.POLYGON"},
    {269, u"FORMAT.AUTO"},
    {272, u"GALLERY.3D.BAR"},
    {273, u"GALLERY.3D.SURFACE"},
    {274, u"FILL.AUTO"},
    {276, u"CUSTOMIZE.TOOLBAR"},
    {277, u"ADD.TOOL"},
    {278, u"EDIT.OBJECT"},
    {279, u"ON.DOUBLECLICK"},
    {280, u"ON.ENTRY"},
    {281, u"WORKBOOK.ADD"},
    {282, u"WORKBOOK.MOVE"},
    {283, u"WORKBOOK.COPY"},
    {284, u"WORKBOOK.OPTIONS"},
    {285, u"SAVE.WORKSPACE"},
    {288, u"CHART.WIZARD"},
    {289, u"DELETE.TOOL"},
    {290, u"MOVE.TOOL"},
    {291, u"WORKBOOK.SELECT"},
    {292, u"WORKBOOK.ACTIVATE"},
    {293, u"ASSIGN.TO.TOOL"},
    {295, u"COPY.TOOL"},
    {296, u"RESET.TOOL"},
    {297, u"CONSTRAIN.NUMERIC"},
    {298, u"PASTE.TOOL"},
    {302, u"WORKBOOK.NEW"},
    {305, u"SCENARIO.CELLS"},
    {306, u"SCENARIO.DELETE"},
    {307, u"SCENARIO.ADD"},
    {308, u"SCENARIO.EDIT"},
    {309, u"SCENARIO.SHOW"},
    {310, u"SCENARIO.SHOW.NEXT"},
    {311, u"SCENARIO.SUMMARY"},
    {312, u"PIVOT.TABLE.WIZARD"},
    {313, u"PIVOT.FIELD.PROPERTIES"},
    {314, u"PIVOT.FIELD"},
    {315, u"PIVOT.ITEM"},
    {316, u"PIVOT.ADD.FIELDS"},
    {318, u"OPTIONS.CALCULATION"},
    {319, u"OPTIONS.EDIT"},
    {320, u"OPTIONS.VIEW"},
    {321, u"ADDIN.MANAGER"},
    {322, u"MENU.EDITOR"},
    {323, u"ATTACH.TOOLBARS"},
    {324, u"VBAActivate"},
    {325, u"OPTIONS.CHART"},
    {328, u"VBA.INSERT.FILE"},
    {330, u"VBA.PROCEDURE.DEFINITION"},
    {336, u"ROUTING.SLIP"},
    {338, u"ROUTE.DOCUMENT"},
    {339, u"MAIL.LOGON"},
    {342, u"INSERT.PICTURE"},
    {343, u"EDIT.TOOL"},
    {344, u"GALLERY.DOUGHNUT"},
    {350, u"CHART.TREND"},
    {352, u"PIVOT.ITEM.PROPERTIES"},
    {354, u"WORKBOOK.INSERT"},
    {355, u"OPTIONS.TRANSITION"},
    {356, u"OPTIONS.GENERAL"},
    {370, u"FILTER.ADVANCED"},
    {373, u"MAIL.ADD.MAILER"},
    {374, u"MAIL.DELETE.MAILER"},
    {375, u"MAIL.REPLY"},
    {376, u"MAIL.REPLY.ALL"},
    {377, u"MAIL.FORWARD"},
    {378, u"MAIL.NEXT.LETTER"},
    {379, u"DATA.LABEL"},
    {380, u"INSERT.TITLE"},
    {381, u"FONT.PROPERTIES"},
    {382, u"MACRO.OPTIONS"},
    {383, u"WORKBOOK.HIDE"},
    {384, u"WORKBOOK.UNHIDE"},
    {385, u"WORKBOOK.DELETE"},
    {386, u"WORKBOOK.NAME"},
    {388, u"GALLERY.CUSTOM"},
    {390, u"ADD.CHART.AUTOFORMAT"},
    {391, u"DELETE.CHART.AUTOFORMAT"},
    {392, u"CHART.ADD.DATA"},
    {393, u"AUTO.OUTLINE"},
    {394, u"TAB.ORDER"},
    {395, u"SHOW.DIALOG"},
    {396, u"SELECT.ALL"},
    {397, u"UNGROUP.SHEETS"},
    {398, u"SUBTOTAL.CREATE"},
    {399, u"SUBTOTAL.REMOVE"},
    {400, u"RENAME.OBJECT"},
    {412, u"WORKBOOK.SCROLL"},
    {413, u"WORKBOOK.NEXT"},
    {414, u"WORKBOOK.PREV"},
    {415, u"WORKBOOK.TAB.SPLIT"},
    {416, u"FULL.SCREEN"},
    {417, u"WORKBOOK.PROTECT"},
    {420, u"SCROLLBAR.PROPERTIES"},
    {421, u"PIVOT.SHOW.PAGES"},
    {422, u"TEXT.TO.COLUMNS"},
    {423, u"FORMAT.CHARTTYPE"},
    {424, u"LINK.FORMAT"},
    {425, u"TRACER.DISPLAY"},
    {430, u"TRACER.NAVIGATE"},
    {431, u"TRACER.CLEAR"},
    {432, u"TRACER.ERROR"},
    {433, u"PIVOT.FIELD.GROUP"},
    {434, u"PIVOT.FIELD.UNGROUP"},
    {435, u"CHECKBOX.PROPERTIES"},
    {436, u"LABEL.PROPERTIES"},
    {437, u"LISTBOX.PROPERTIES"},
    {438, u"EDITBOX.PROPERTIES"},
    {439, u"PIVOT.REFRESH"},
    {440, u"LINK.COMBO"},
    {441, u"OPEN.TEXT"},
    {442, u"HIDE.DIALOG"},
    {443, u"SET.DIALOG.FOCUS"},
    {444, u"ENABLE.OBJECT"},
    {445, u"PUSHBUTTON.PROPERTIES"},
    {446, u"SET.DIALOG.DEFAULT"},
    {447, u"FILTER"},
    {448, u"FILTER.SHOW.ALL"},
    {449, u"CLEAR.OUTLINE"},
    {450, u"FUNCTION.WIZARD"},
    {451, u"ADD.LIST.ITEM"},
    {452, u"SET.LIST.ITEM"},
    {453, u"REMOVE.LIST.ITEM"},
    {454, u"SELECT.LIST.ITEM"},
    {455, u"SET.CONTROL.VALUE"},
    {456, u"SAVE.COPY.AS"},
    {458, u"OPTIONS.LISTS.ADD"},
    {459, u"OPTIONS.LISTS.DELETE"},
    {460, u"SERIES.AXES"},
    {461, u"SERIES.X"},
    {462, u"SERIES.Y"},
    {463, u"ERRORBAR.X"},
    {464, u"ERRORBAR.Y"},
    {465, u"FORMAT.CHART"},
    {466, u"SERIES.ORDER"},
    {467, u"MAIL.LOGOFF"},
    {468, u"CLEAR.ROUTING.SLIP"},
    {469, u"APP.ACTIVATE.MICROSOFT"},
    {470, u"MAIL.EDIT.MAILER"},
    {471, u"ON.SHEET"},
    {472, u"STANDARD.WIDTH"},
    {473, u"SCENARIO.MERGE"},
    {474, u"SUMMARY.INFO"},
    {475, u"FIND.FILE"},
    {476, u"ACTIVE.CELL.FONT"},
    {477, u"ENABLE.TIPWIZARD"},
    {478, u"VBA.MAKE.ADDIN"},
    {480, u"INSERTDATATABLE"},
    {481, u"WORKGROUP.OPTIONS"},
    {482, u"MAIL.SEND.MAILER"},
    {485, u"AUTOCORRECT"},
    {489, u"POST.DOCUMENT"},
    {491, u"PICKLIST"},
    {493, u"VIEW.SHOW"},
    {494, u"VIEW.DEFINE"},
    {495, u"VIEW.DELETE"},
    {509, u"SHEET.BACKGROUND"},
    {510, u"INSERT.MAP.OBJECT"},
    {511, u"OPTIONS.MENONO"},
    {517, u"MSOCHECKS"},
    {518, u"NORMAL"},
    {519, u"LAYOUT"},
    {520, u"RM.PRINT.AREA"},
    {521, u"CLEAR.PRINT.AREA"},
    {522, u"ADD.PRINT.AREA"},
    {523, u"MOVE.BRK"},
    {545, u"HIDECURR.NOTE"},
    {546, u"HIDEALL.NOTES"},
    {547, u"DELETE.NOTE"},
    {548, u"TRAVERSE.NOTES"},
    {549, u"ACTIVATE.NOTES"},
    {620, u"PROTECT.REVISIONS"},
    {621, u"UNPROTECT.REVISIONS"},
    {647, u"OPTIONS.ME"},
    {653, u"WEB.PUBLISH"},
    {667, u"NEWWEBQUERY"},
    {673, u"PIVOT.TABLE.CHART"},
    {753, u"OPTIONS.SAVE"},
    {755, u"OPTIONS.SPELL"},
    {808, u"HIDEALL.INKANNOTS"},
};

}  // namespace

// Gives the row of a function id, or null when there is none, so the result has to be tested
// before use. The id is the index, which makes this a single array access without a search: 4
// gives SUM with 0 to 30 arguments, 380 gives ISHYPERLINK, and 381 gives null. The pointer leads
// into the constant table; it stays valid for the whole run, and the caller must not free it. A
// row that is found may still have unknown counts, as HALT (54) does, or a name made from its id,
// as EXCELFUNC202 does, so a non-null result does not promise that the number of arguments is
// known.
const FunctionInfo* builtinFunction(uint16_t id) {
  // The bound comes first, and the row's address is formed only when both tests hold, so an id
  // read from a damaged file, such as 60000, never reaches past the array. kExtensionSlot needs
  // its own test because the bound alone does not keep it out: its row would be handed out as if
  // it were a built-in function. A caller that wants to treat that id specially has to compare
  // with kExtensionSlot itself, since the null returned here looks the same as the one for an id
  // beyond the end. Taking the size from the array keeps the bound right when rows are appended.
  return id < std::size(kFunctions) && id != kExtensionSlot ? &kFunctions[id] : nullptr;
}

// Gives the name of a command equivalent, or an empty view when the id is not in kCommands; an
// unknown id is thus an ordinary result, and the caller decides what to do with it. Id 0 gives
// BEEP and 808 gives HIDEALL.INKANNOTS, while 18 falls into a gap and gives nothing. The id is
// looked up as it is passed, with no bits masked off: 0x8001 (32769) does not find OPEN, whose id
// is 1, but lies beyond the last entry. Any flag that a token packs into the same field has to be
// removed before the call.
std::u16string_view commandName(uint16_t id) {
  // Finds the first entry whose id is not below the wanted one, which is the match if there is one
  // and otherwise the next higher entry. For 22 it stops at SET.PRINT.AREA; for 18 it stops there
  // too, as 17 is below 18 and 22 is not; for 900 it runs to the end. The comparison takes an
  // entry on the left and a bare number on the right, the order in which lower_bound calls it, so
  // no Command has to be built for the search. Replacing it with upper_bound would need the two
  // parameters exchanged.
  auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                             [](const Command& c, uint16_t v) { return c.id < v; });
  // Both tests are needed, in this order. The end is checked first because the position after the
  // last entry, reached by ids above 808, must not be read. The id is then compared because the
  // search also stops at a neighbour: for 18 it stands at 22, and without the test the formula
  // would show SET.PRINT.AREA for a command that is not in the table. The view made in the other
  // case is empty, with length 0, so callers can test it with empty().
  return it != std::end(kCommands) && it->id == id ? it->name : std::u16string_view();
}

}  // namespace kelda::biff::formula
