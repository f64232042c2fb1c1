// Why a file was not saved, from the system's error number, in each language.
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "texts/uitexttable.h"
#include "texts/writefailure.h"

namespace korva {
namespace {

// The language folder lies two levels above the test data folder; file names are appended after
// the slash.
const QString kLanguages = QStringLiteral(KORVA_TEST_DATA "/../../config/language/");

TEST(WriteFailure, TheReasonIsToldInTheLanguageShown)
{
    // err is an errno value, and words holds the expected reason for each language index.
    struct ReasonCase {
        int err;
        const char16_t* words[3]; // Simplified Chinese, Traditional Chinese, English
    };
    // EACCES and EPERM share one text, and ENOENT and ENOTDIR share another.
    const ReasonCase cases[] = {
        {ENOSPC, {u"磁盘空间不足", u"磁碟空間不足", u"there is no room left on the disk"}},
        {EDQUOT, {u"超出了磁盘配额", u"超出了磁碟配額", u"the disk quota is used up"}},
        {ENAMETOOLONG, {u"文件名或路径太长", u"檔案名稱或路徑太長", u"the file name or path is too long"}},
        {EACCES, {u"没有在该处写入的权限", u"沒有在該處寫入的權限", u"there is no permission to write there"}},
        {EPERM, {u"没有在该处写入的权限", u"沒有在該處寫入的權限", u"there is no permission to write there"}},
        {EROFS, {u"磁盘是只读的", u"磁碟是唯讀的", u"the disk is read-only"}},
        {ENOENT, {u"文件夹不存在", u"資料夾不存在", u"the folder does not exist"}},
        {ENOTDIR, {u"文件夹不存在", u"資料夾不存在", u"the folder does not exist"}},
        {EISDIR, {u"有同名的文件夹", u"有同名的資料夾", u"a folder of that name is in the way"}},
        {EFBIG, {u"文件超出了该处允许的大小", u"檔案超出了該處允許的大小", u"the file is larger than allowed there"}},
        {EIO, {u"磁盘读写出错", u"磁碟讀寫出錯", u"the disk reported an error"}},
    };
    // Index 0 is null, so the built-in texts are used for that language.
    const char* files[3] = {nullptr, "TraditionalChinese.inf", "English.inf"};
    for (int language = 0; language < 3; ++language) {
        // Resetting first keeps a language loaded in the previous pass from affecting this one.
        UiTexts().SetBuiltinTexts();
        if (files[language]) {
            ASSERT_TRUE(UiTexts().LoadLanguageFile(kLanguages + QLatin1String(files[language])));
        }
        for (const ReasonCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", errno " << c.err);
            EXPECT_EQ(WriteFailureReason(c.err), QString::fromUtf16(c.words[language]));
        }
        // Any other error in the system's words, inside the language's sentence.
        const QString other = WriteFailureReason(EXDEV);
        EXPECT_TRUE(other.contains(QString::fromLocal8Bit(std::strerror(EXDEV))));
        // The sentence must begin with the shown language's words for an error while writing;
        // index 2 is English.
        EXPECT_TRUE(other.startsWith(language == 2 ? QStringLiteral("an error occurred while writing")
                                                   : QString::fromUtf16(language == 0 ? u"写入时出错" : u"寫入時出錯")));
    }
    // Later tests start again from the built-in texts.
    UiTexts().SetBuiltinTexts();
}

} // namespace
} // namespace korva
