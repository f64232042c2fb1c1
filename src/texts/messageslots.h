#pragma once

// The slots of the texts the program added to the UI text table (builtintexts.h),
// by what they say. Each is a format: its conversions are listed beside it.
namespace korva::msg {

constexpr int ProjectTooLarge = 1301;        // what (%s), megabytes (%d)
constexpr int TheProject = 1302;             // the name of an unnamed project
constexpr int CardDataTooLargeAt = 1303;     // area, program, size, overshoot, MB (%.1f), most
constexpr int CardDataTooLarge = 1304;       // size, overshoot, MB (%.1f), most
constexpr int CardFileTooLarge = 1305;       // file, size, most
constexpr int RichTextTooLong = 1306;        // units
constexpr int RichTextTooLarge = 1307;       // MB
constexpr int FileTooLargeToRead = 1308;     // file, MB
constexpr int FileTooLargeToKeep = 1309;     // file, MB
constexpr int TextTooTall = 1310;
constexpr int TextFileTooLong = 1311;        // file, units
constexpr int FileNotSaved = 1312;           // file, reason
constexpr int CellTooLong = 1313;            // characters
constexpr int CellNotGbk = 1314;
constexpr int CellMarks = 1315;
constexpr int TitleMark = 1316;              // mark
constexpr int OpeningFile = 1317;            // file
constexpr int AnimationTooLarge = 1318;      // file, MB
constexpr int TextFileTooLarge = 1319;       // file, KB
constexpr int NoItemFolder = 1320;
constexpr int AreaTextsCut = 1321;           // file, areas, KB
constexpr int ExitEffectHeading = 1322;
constexpr int ExitSpeedHeading = 1323;
constexpr int HelpMissing = 1324;            // file
constexpr int HelpViewerNotStarted = 1325;   // program
constexpr int NoHelpViewer = 1326;           // file, viewers
constexpr int ProgramNotStarted = 1327;      // program
constexpr int ProgramsNotFound = 1328;       // programs
constexpr int UnableToWrite = 1329;          // file
constexpr int UnableToWriteBecause = 1330;   // file, reason
constexpr int NotIpv4 = 1331;                // address
constexpr int BorderNotPacked = 1332;        // owner
constexpr int AreaNotCompiled = 1333;        // area
constexpr int TooManyWindows = 1334;         // program, most, most
constexpr int TooManyPrograms = 1335;        // programs, most
constexpr int AreaNotSaved = 1336;           // file, area key
constexpr int DialStripsTooLarge = 1337;     // area, width, height
constexpr int CountdownDateRange = 1338;     // area, first year, last year
constexpr int CountdownTooLarge = 1339;      // area, width, height
constexpr int DateTooLarge = 1340;           // area, width, height
constexpr int TemperatureTooLarge = 1341;    // area, width, height
constexpr int TablePagesCut = 1342;          // item, pages
constexpr int PagesCutMemory = 1343;         // item, pages
constexpr int NoRoomForAnimation = 1344;     // area
constexpr int AnimationNotDrawable = 1345;   // area, width, height
// The same words for an area of any kind whose inside is too large to draw.
constexpr int AreaNotDrawable = 1345;        // area, width, height
constexpr int AnimationTooManyFrames = 1346; // area, frames, width, height
constexpr int ItemPagesTooLarge = 1347;      // area, item
constexpr int TableTooLargeToEdit = 1348;
constexpr int TableCloseUnsaved = 1349;
constexpr int AreaLeftOut = 1350;             // area, megabytes
constexpr int AreasLeftOut = 1351;            // file, count, megabytes, names
constexpr int ErrorEscaped = 1352;            // reason
constexpr int ErrorEscapedNoReason = 1353;
// A file the archive could not read (readfailure.h).
constexpr int ReadPastEnd = 1354;             // file
constexpr int ReadBadFormat = 1355;           // file
constexpr int ReadFailed = 1356;              // file
constexpr int AreaLeftOutMark = 1360;         // area
constexpr int AnimationNotShownInTime = 1361; // area
constexpr int PreviewLeftOut = 1362;          // names
constexpr int AnimationsNotRead = 1363;       // file, count, names
// What the GIF reader said of a file, as the window tells it (readfailure.h).
constexpr int GifImageTooLarge = 1364;
constexpr int GifOutOfResources = 1365;
// The same words where the system gives no thread for a work.
constexpr int SystemResourcesShort = 1365;
constexpr int GifPrematureEnd = 1366;
constexpr int GifInvalidSignature = 1367;
constexpr int GifInvalidData = 1368;
constexpr int GifUnknownExtensionType = 1369;
constexpr int GifUnsupportedAppBlockSize = 1370;
constexpr int GifCircularTableEntry = 1371;
constexpr int GifInvalidExtensionIntroducer = 1372;
constexpr int GifUnknownBlockType = 1373;
constexpr int GifBitBufferUnderrun = 1374;
constexpr int GifExtensionLabelMismatch = 1375;
constexpr int GifImageExceedsScreen = 1376;
constexpr int GifInvalidTrailer = 1377;
constexpr int GifInvalidImageDimensions = 1378;
constexpr int PictureSourceLost = 1397;       // item, path
constexpr int PictureSourcesLost = 1430;      // items
// Keys that have run out, why a file was not saved (the reason of FileNotSaved), and
// a project an open could not give back.
constexpr int NoKeyLeft = 1380;
constexpr int WriteNoRoom = 1381;             // ENOSPC
constexpr int WriteQuota = 1382;              // EDQUOT
constexpr int WriteNameTooLong = 1383;        // ENAMETOOLONG
constexpr int WriteNoPermission = 1384;       // EACCES, EPERM
constexpr int WriteReadOnly = 1385;           // EROFS
constexpr int WriteNoFolder = 1386;           // ENOENT, ENOTDIR
constexpr int WriteIsFolder = 1387;           // EISDIR
constexpr int WriteTooLarge = 1388;           // EFBIG
constexpr int WriteDeviceError = 1389;        // EIO
constexpr int WriteFailedBecause = 1390;      // the system's words
constexpr int HeldProjectLost = 1391;
constexpr int PagesNotDrawn = 1396;           // area, pages
// What an edit's progress says while its work runs.
constexpr int ChangingArea = 1400;            // area
// A file that would not open, and a GIF file of which no frame could be read.
constexpr int UnableToOpen = 1470;            // file
constexpr int GifNoFrameRead = 1471;          // file
constexpr int GifFramesLost = 1540;           // file, reason, frames read
constexpr int GifNotLoaded = 1541;            // file, reason
constexpr int PictureDataInvalid = 1542;      // a reason for GifNotLoaded
// Names a screen reader gives to buttons that show no text: a tool bar's "»", the
// date pane's element boxes, the photo pane's arrows.
constexpr int MoreToolBarButtons = 1490;
constexpr int ShowDateElement = 1491;         // date, weekday, time, lunar date: 1491-1494
constexpr int IncreaseButton = 1495;
constexpr int DecreaseButton = 1496;
// A project file whose bytes changed while the open read it.
constexpr int FileChangedWhileRead = 1440;    // file
// What could not be done for want of memory, and a stored page image found damaged.
constexpr int PictureNotDrawnMemory = 1410;   // item
constexpr int SaveItemNoMemory = 1411;        // file, area, item
constexpr int SaveNoMemory = 1412;            // file
constexpr int CompileItemNoMemory = 1413;     // area, item
constexpr int OpenNoMemory = 1414;            // file
constexpr int PageImagesDamaged = 1415;       // area, pages (fewer bytes than their headers say)
constexpr int PageImagesDamagedNoReason = 1417; // area, pages
constexpr int CompileNoMemory = 1416;         // area
// A save that stored pictures as their area holds them, their new size not drawn for
// want of memory.
constexpr int SavedPicturesAsHeld = 1530;     // file, area, items
// Pages kept for an edit's cancel that could not leave memory.
constexpr int KeptPagesNoRoom = 1420;         // folder, MB
constexpr int KeptPagesNoDiskFolder = 1421;   // MB
// An edit, and an area coming back, that could not get memory: the area stays as it was.
constexpr int EditNoMemory = 1401;            // area
constexpr int BringBackNoMemory = 1402;       // area
// A drawing of an area that could not get memory.
constexpr int DrawNoMemory = 1403;            // area

} // namespace korva::msg
