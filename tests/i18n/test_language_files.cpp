// Language files: reading with defaults, the complete write-back, captions on named objects, the About section.
#include "files/IniFile.h"
#include "i18n/CaptionBinder.h"
#include "i18n/LanguageFiles.h"
#include "i18n/LanguageTexts.h"
#include "platform/Failure.h"
#include "platform/TextCodec.h"

#include "TempAppDir.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <QtTest>

namespace {

const QString kForm1 = QStringLiteral("Form1");
const QString kAbout = QStringLiteral("AboutBox");

// A stand-in main window carrying a few of the named objects the real one has.
struct Window
{
    // The Window's other objects all have root as their Qt parent or a deeper ancestor, so
    // destroying root frees them. The members are initialised in the order they are declared,
    // which means popup already exists when the actions and the submenu are added to it.
    QWidget root;
    QMenu *popup = new QMenu(&root);
    QAction *n1 = popup->addAction(QString());
    // n21 is parented to popup but appears in it only after the constructor calls addMenu. It is a
    // menu, so the text it takes is a title rather than a caption.
    QMenu *n21 = new QMenu(popup);
    QAction *cut1 = popup->addAction(QString());
    QGroupBox *group = new QGroupBox(&root);
    // day3 and label12 are children of the group box, not of root. Captions reaching them proves
    // that the binder searches below root's direct children.
    QCheckBox *day3 = new QCheckBox(group);
    QLabel *label12 = new QLabel(group);

    Window()
    {
        // Object names are what the binder matches. Menu items differ from their file keys by an
        // "m" prefix: N1 is read from mN1 and Cut1 from mCut1.
        popup->setObjectName(QStringLiteral("PopupMenu1"));
        n1->setObjectName(QStringLiteral("N1"));
        n21->setObjectName(QStringLiteral("N21"));
        popup->addMenu(n21);
        cut1->setObjectName(QStringLiteral("Cut1"));
        day3->setObjectName(QStringLiteral("Day3"));
        label12->setObjectName(QStringLiteral("Label12"));
    }
};

// Builds the exact key sequence that a save writes into [Form1]. It is the section's writing order
// followed by the write-only keys, so a fresh file ends with those keys. writeOnlyKeys yields key
// and value pairs, and only the keys are needed here.
QStringList form1FileOrder()
{
    QStringList order = LanguageTexts(LanguageTexts::Section::Form1).writingOrder();
    for (const auto &[key, value] : LanguageTexts::writeOnlyKeys())
        order << key;
    return order;
}

} // namespace

class TestLanguageFiles : public QObject
{
    Q_OBJECT

private slots:
    void tablesAreComplete();
    void missingFileIsCreatedEmpty();
    void fileWithOneKey();
    void windows1251File();
    void utf16FileStaysUtf16();
    void emptyValueStaysEmpty();
    void firstSaveWritesEveryKeyInOrder();
    void saveWritesCurrentCaptions();
    void trailingBlankLastsUntilReload();
    void binderSkipsMissingObjectsAndUsesTitles();
    void partMadeLaterTakesItsTextsButNotTheWindowCaption();
    void aboutSectionOnlyBySaveAbout();
    void refusedSaveNamesTheFile();
    void codeThatIsNotAPlainNameIsRefused();
    void danglingLinkIsNotFollowedOutOfTheFolder();
    void shippedTextsUnderTheProgramsOwnCopy();
    void shippedFileThatCannotBeReadIsPassedOver();
};

// For each section, the keys read and the keys written must be the same set, each key once. That
// way a file holding any subset of keys comes back complete.
void TestLanguageFiles::tablesAreComplete()
{
    // Every key read is written back and nothing else, so a partial file comes back complete.
    for (const auto section : {LanguageTexts::Section::Form1, LanguageTexts::Section::AboutBox}) {
        const LanguageTexts texts(section);
        QStringList read;
        for (const LanguageTexts::Key &k : texts.keys())
            read << k.key;
        QStringList written = texts.writingOrder();
        // Equal sizes, equal sorted lists and a duplicate-free read list together show that both
        // lists name the same keys exactly once.
        QCOMPARE(written.size(), read.size());
        written.sort();
        read.sort();
        QCOMPARE(written, read);
        // Building a set shrinks the list if any key repeats, so equal sizes prove there are no
        // duplicates.
        QCOMPARE(QSet<QString>(read.begin(), read.end()).size(), read.size());
    }
    const LanguageTexts form1(LanguageTexts::Section::Form1);
    // A key added to or removed from the Form1 table must change this count.
    QCOMPARE(form1.keys().size(), 86);
    QCOMPARE(form1.text(QStringLiteral("sob2")).back(), QLatin1Char('c')); // Latin, as the files have it
    // The built-in "tud" keeps its trailing space. trailingBlankLastsUntilReload shows that a save
    // and reload drop it.
    QCOMPARE(form1.text(QStringLiteral("tud")), QStringLiteral("Сегодня "));
    QCOMPARE(LanguageTexts(LanguageTexts::Section::AboutBox).text(QStringLiteral("Caption")).front(), QLatin1Char('O'));
}

// A missing language file is created with zero bytes, and every text keeps its built-in Russian
// default.
void TestLanguageFiles::missingFileIsCreatedEmpty()
{
    TempAppDir dir;
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("ENU"), texts, nullptr);
    QVERIFY(dir.exists(QStringLiteral("ENU.ini")));
    QCOMPARE(dir.read(QStringLiteral("ENU.ini")), QByteArray());
    QCOMPARE(texts.text(QStringLiteral("mN1")), QStringLiteral("Выход"));

    // The About window's load does not create its file.
    LanguageTexts about(LanguageTexts::Section::AboutBox);
    // loadAbout falls back to defaults without making a file, unlike loadLanguage.
    LanguageFiles::loadAbout(dir.appDir(), QStringLiteral("DEU"), about, nullptr);
    QVERIFY(!dir.exists(QStringLiteral("DEU.ini")));
    QCOMPARE(about.text(QStringLiteral("OKButton")), QStringLiteral("Закрыть"));
}

void TestLanguageFiles::fileWithOneKey()
{
    TempAppDir dir;
    // Only mN1 is present, so every other caption must come from the defaults, and the save must
    // fill in the rest.
    QVERIFY(dir.write(QStringLiteral("ENG.ini"), "[Form1]\nmN1=Quit\n"));
    Window w;
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("ENG"), texts, &w.root);
    QCOMPARE(w.n1->text(), QStringLiteral("Quit"));
    QCOMPARE(w.cut1->text(), QStringLiteral("Вырезать"));
    QCOMPARE(w.day3->text(), QStringLiteral("Вторник"));
    // Moscow has no object in Window; it is a text held only in LanguageTexts.
    QCOMPARE(texts.text(QStringLiteral("Moscow")), QStringLiteral("Москва"));

    LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("ENG"), texts, &w.root);
    const IniFile file(dir.path(QStringLiteral("ENG.ini")));
    // The key count matches form1FileOrder, write-only keys included, so the one-key file gained
    // every missing key.
    QCOMPARE(file.keys(kForm1).size(), form1FileOrder().size());
    QCOMPARE(file.readString(kForm1, QStringLiteral("mN1"), {}), QStringLiteral("Quit"));
    QCOMPARE(file.readString(kForm1, QStringLiteral("Moscow"), {}), QStringLiteral("Москва"));
}

void TestLanguageFiles::windows1251File()
{
    TempAppDir dir;
    // The file is Windows-1251 with CRLF line ends. Loading must decode it, and the save must
    // rewrite it as UTF-8 while keeping the existing lines and their CRLF ends first.
    QVERIFY(dir.write(QStringLiteral("UKR.ini"), TextCodec::toWindows1251(QStringLiteral(
                                                     "[Form1]\r\nmN1=Вихід\r\nKyiv=Київ\r\nMoscow=Москва\r\n"))));
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("UKR"), texts, nullptr);
    QCOMPARE(texts.text(QStringLiteral("mN1")), QStringLiteral("Вихід"));
    LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("UKR"), texts, nullptr);
    const QByteArray saved = dir.read(QStringLiteral("UKR.ini"));
    // Valid UTF-8 here shows that the save re-encoded the Cyrillic text instead of copying the
    // original bytes.
    QVERIFY(TextCodec::isValidUtf8(saved));
    QVERIFY(saved.startsWith(QStringLiteral("[Form1]\r\nmN1=Вихід\r\nKyiv=Київ\r\n").toUtf8()));
}

void TestLanguageFiles::utf16FileStaysUtf16()
{
    // A translator's file saved by a Windows editor as "Unicode": UTF-16 little-endian with its mark.
    auto utf16le = [](const QString &text) {
        QByteArray out;
        for (const QChar c : text)
            out += static_cast<char>(c.unicode() & 0xFF), out += static_cast<char>(c.unicode() >> 8);
        return out;
    };
    // "\xFF\xFE" is the little-endian byte order mark that the loader must recognise.
    const QByteArray original = "\xFF\xFE" + utf16le(QStringLiteral("[Form1]\r\nmN1=Вихід\r\nMoscow=Москва\r\n"));
    TempAppDir dir;
    QVERIFY(dir.write(QStringLiteral("UKR.ini"), original));
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("UKR"), texts, nullptr);
    QCOMPARE(texts.text(QStringLiteral("mN1")), QStringLiteral("Вихід"));
    LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("UKR"), texts, nullptr);
    const QByteArray saved = dir.read(QStringLiteral("UKR.ini"));
    QVERIFY2(saved.startsWith(original), "the file keeps its mark, byte order and lines");
    // The header appears once, so missing keys were appended inside the existing [Form1] section
    // rather than in a second one.
    QCOMPARE(saved.count(utf16le(QStringLiteral("[Form1]"))), 1);
    // Goodday was absent from the original, and it is appended in UTF-16 with CRLF, matching the
    // file's own format.
    QVERIFY(saved.contains(utf16le(QStringLiteral("\r\nGoodday=Добрый день!\r\n"))));
}

void TestLanguageFiles::emptyValueStaysEmpty()
{
    TempAppDir dir;
    // mN1 has nothing after "=" and Day3 only spaces. Both must load as empty captions rather than
    // fall back to their defaults.
    QVERIFY(dir.write(QStringLiteral("RUS.ini"), "[Form1]\nmN1=\nDay3=   \n"));
    Window w;
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("RUS"), texts, &w.root);
    QCOMPARE(w.n1->text(), QString());
    QCOMPARE(w.day3->text(), QString());
    // A key the file lacks still gets its default, so only keys that are present but empty become
    // empty.
    QCOMPARE(texts.text(QStringLiteral("mN2")), QStringLiteral("Свернуть"));
}

void TestLanguageFiles::firstSaveWritesEveryKeyInOrder()
{
    TempAppDir dir;
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("RUS"), texts, nullptr);
    LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("RUS"), texts, nullptr);
    const IniFile file(dir.path(QStringLiteral("RUS.ini")));
    // keys() returns file order, so this checks order as well as membership.
    QCOMPARE(file.keys(kForm1), form1FileOrder());
    // A Form1 save adds no AboutBox section.
    QCOMPARE(file.keys(kAbout), QStringList());
    QCOMPARE(file.readString(kForm1, QStringLiteral("mN22"), {}), QStringLiteral("Русский"));
    QCOMPARE(file.readString(kForm1, QStringLiteral("Englich"), {}), QStringLiteral("Английский"));
    QCOMPARE(file.readString(kForm1, QStringLiteral("Franais"), {}), QStringLiteral("Французский"));
    const QByteArray bytes = dir.read(QStringLiteral("RUS.ini"));
    // A new file begins with the first key of the writing order and uses LF line ends.
    QVERIFY(bytes.startsWith(QStringLiteral("[Form1]\nWellington=Веллингтон\nSydney=Сидней\n").toUtf8()));
    // The trailing space of "tud" is written out; it is lost only when the file is read again.
    QVERIFY(bytes.contains(QStringLiteral("\nJohannesburg=Йоханнесбург\ntud=Сегодня \nmorning=").toUtf8()));
    QVERIFY(bytes.endsWith(QStringLiteral("\nCombobox4Items3=Месяц\nmN22=Русский\nEnglich=Английский\n"
                                          "Franais=Французский\n")
                               .toUtf8()));

    // A second save with nothing changed leaves the file as it is.
    LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("RUS"), texts, nullptr);
    // Byte-for-byte equality shows that a repeated save with unchanged values rewrites nothing.
    QCOMPARE(dir.read(QStringLiteral("RUS.ini")), bytes);
}

void TestLanguageFiles::saveWritesCurrentCaptions()
{
    TempAppDir dir;
    Window w;
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("RUS"), texts, &w.root);
    // The load has set Label12 to its built-in text.
    QCOMPARE(w.label12->text(), QStringLiteral("Текст напоминания"));
    // The editor changes the caption with the event kind; a save writes what it shows, and the next start
    // shows it again.
    w.label12->setText(QStringLiteral("Путь к приложению"));
    w.cut1->setText(QStringLiteral("Cut"));
    w.n1->setText(QStringLiteral("Exit changed at run time")); // menu captions are written as held
    LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("RUS"), texts, &w.root);
    const IniFile file(dir.path(QStringLiteral("RUS.ini")));
    QCOMPARE(file.readString(kForm1, QStringLiteral("Label12"), {}), QStringLiteral("Путь к приложению"));
    QCOMPARE(file.readString(kForm1, QStringLiteral("mCut1"), {}), QStringLiteral("Cut"));
    // mN1 keeps the held text although n1 shows another caption, while mCut1 and Label12 take what
    // their objects show.
    QCOMPARE(file.readString(kForm1, QStringLiteral("mN1"), {}), QStringLiteral("Выход"));

    Window next;
    LanguageTexts again(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("RUS"), again, &next.root);
    // A fresh window loaded from the saved file shows the collected caption, so the change lasts
    // across starts.
    QCOMPARE(next.label12->text(), QStringLiteral("Путь к приложению"));
}

void TestLanguageFiles::trailingBlankLastsUntilReload()
{
    TempAppDir dir;
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("RUS"), texts, nullptr);
    // The trailing space survives while the text is only held in memory.
    QCOMPARE(texts.text(QStringLiteral("tud")), QStringLiteral("Сегодня "));
    LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("RUS"), texts, nullptr);
    LanguageTexts reloaded(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("RUS"), reloaded, nullptr);
    // After a save and reload the space is gone, so reading trims values.
    QCOMPARE(reloaded.text(QStringLiteral("tud")), QStringLiteral("Сегодня"));
    QCOMPARE(reloaded.text(QStringLiteral("Poff5")), QStringLiteral("Внимание! Компьютер будет выключен через"));
}

void TestLanguageFiles::binderSkipsMissingObjectsAndUsesTitles()
{
    LanguageTexts texts(LanguageTexts::Section::Form1);
    // setText fills held texts directly, so CaptionBinder is tested here without any file.
    texts.setText(QStringLiteral("mN21"), QStringLiteral("Language"));
    texts.setText(QStringLiteral("DBCheckBox8"), QStringLiteral("Repeat"));
    QWidget root;
    auto *menu = new QMenu(&root);
    // The menu is named N21 while its key is mN21.
    menu->setObjectName(QStringLiteral("N21"));
    auto *box = new QGroupBox(&root); // a group box by that name takes the text as its title
    box->setObjectName(QStringLiteral("DBCheckBox8"));
    CaptionBinder::apply(texts, &root);
    // A submenu takes the text both as its title and as its menu action's text, which is what a
    // parent menu displays.
    QCOMPARE(menu->title(), QStringLiteral("Language"));
    QCOMPARE(menu->menuAction()->text(), QStringLiteral("Language"));
    QCOMPARE(box->title(), QStringLiteral("Repeat"));

    box->setTitle(QStringLiteral("Repeat it"));
    // collect copies captions from the objects back into the held texts, the reverse of apply.
    CaptionBinder::collect(texts, &root);
    QCOMPARE(texts.text(QStringLiteral("DBCheckBox8")), QStringLiteral("Repeat it"));
    QCOMPARE(texts.text(QStringLiteral("Day1")), QStringLiteral("Воскресенье")); // no such object: held text stays
    // A plain QWidget gives no caption property when the second argument is false.
    QCOMPARE(CaptionBinder::captionProperty(&root, false), nullptr);
}

void TestLanguageFiles::partMadeLaterTakesItsTextsButNotTheWindowCaption()
{
    LanguageTexts texts(LanguageTexts::Section::Form1);
    texts.setText(QStringLiteral("Label12"), QStringLiteral("Reminder text"));
    texts.setText(QStringLiteral("DBCheckBox8"), QStringLiteral("Repeat"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Veltrane"));
    // outside is a sibling of the part, so applyToPart must not reach it.
    auto *outside = new QLabel(QStringLiteral("Label5 as it was"), &window);
    outside->setObjectName(QStringLiteral("Label5"));
    auto *part = new QWidget(&window);
    part->setObjectName(QStringLiteral("Panel4"));
    // The intermediate QWidget puts label12 two levels below part.
    auto *label12 = new QLabel(new QWidget(part)); // deeper than a direct child
    label12->setObjectName(QStringLiteral("Label12"));
    auto *repeat = new QCheckBox(part);
    repeat->setObjectName(QStringLiteral("DBCheckBox8"));
    // applyToPart searches the part's whole subtree.
    CaptionBinder::applyToPart(texts, part);
    QCOMPARE(label12->text(), QStringLiteral("Reminder text"));
    QCOMPARE(repeat->text(), QStringLiteral("Repeat"));
    QCOMPARE(outside->text(), QStringLiteral("Label5 as it was")); // only the part's objects change

    // The About texts have the window's own caption ("."): a part never takes it as its title.
    LanguageTexts about(LanguageTexts::Section::AboutBox);
    about.setText(QStringLiteral("Caption"), QStringLiteral("About"));
    CaptionBinder::applyToPart(about, part);
    // Neither the part nor the window takes the Caption text.
    QCOMPARE(part->windowTitle(), QString());
    QCOMPARE(window.windowTitle(), QStringLiteral("Veltrane"));
}

void TestLanguageFiles::aboutSectionOnlyBySaveAbout()
{
    TempAppDir dir;
    // The file has only an AboutBox section, with two keys.
    QVERIFY(dir.write(QStringLiteral("ENG.ini"), "[AboutBox]\nButton1Caption=Send\nCaption=About\n"));
    QWidget window;
    auto *button1 = new QLabel(&window);
    // The key Button1Caption reaches the object named Button1.
    button1->setObjectName(QStringLiteral("Button1"));
    LanguageTexts about(LanguageTexts::Section::AboutBox);
    LanguageFiles::loadAbout(dir.appDir(), QStringLiteral("ENG"), about, &window);
    QCOMPARE(button1->text(), QStringLiteral("Send"));
    // The Caption key becomes the window's own title.
    QCOMPARE(window.windowTitle(), QStringLiteral("About"));

    LanguageTexts form1(LanguageTexts::Section::Form1);
    // Saving Form1 leaves the AboutBox section as written: its two keys only, with no defaults
    // added.
    LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("ENG"), form1, nullptr);
    const IniFile file(dir.path(QStringLiteral("ENG.ini")));
    QCOMPARE(file.keys(kAbout), (QStringList{QStringLiteral("Button1Caption"), QStringLiteral("Caption")}));

    window.setWindowTitle(QStringLiteral("About Veltrane"));
    // saveAbout writes the window's current title back as Caption and fills in the rest of the
    // section.
    LanguageFiles::saveAbout(dir.appDir(), QStringLiteral("ENG"), about, &window);
    // The two keys already in the file come first in their file order, and the remaining keys
    // follow in writing order.
    QStringList expected = about.writingOrder();
    expected.removeAll(QStringLiteral("Button1Caption"));
    expected.removeAll(QStringLiteral("Caption"));
    expected.prepend(QStringLiteral("Caption"));
    expected.prepend(QStringLiteral("Button1Caption")); // keys already there keep their place
    QCOMPARE(file.keys(kAbout), expected);
    QCOMPARE(file.readString(kAbout, QStringLiteral("Caption"), {}), QStringLiteral("About Veltrane"));
    QCOMPARE(file.readString(kAbout, QStringLiteral("SendMSG10"), {}),
             QStringLiteral("Введите Ваш РЕАЛЬНЫЙ адрес электронной почты."));
    // saveAbout left the Form1 section exactly as saveLanguage wrote it.
    QCOMPARE(file.keys(kForm1), form1FileOrder());
}

void TestLanguageFiles::refusedSaveNamesTheFile()
{
    TempAppDir dir;
    // A regular file named folder stands where the application folder should be, so nothing can be
    // created under it.
    QVERIFY(dir.write(QStringLiteral("folder"), "not a folder"));
    const QString appDir = dir.path(QStringLiteral("folder/"));
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(appDir, QStringLiteral("RUS"), texts, nullptr); // cannot create it: no failure
    QCOMPARE(texts.text(QStringLiteral("mN1")), QStringLiteral("Выход"));
    try {
        LanguageFiles::saveLanguage(appDir, QStringLiteral("RUS"), texts, nullptr);
        QFAIL("no failure raised");
    } catch (const Failure &f) {
        // The failure text is "Unable to write to " followed by the full path of the language
        // file.
        QCOMPARE(f.text(), QStringLiteral("Unable to write to ") + appDir + QStringLiteral("RUS.ini"));
    }
}

void TestLanguageFiles::codeThatIsNotAPlainNameIsRefused()
{
    TempAppDir outer;
    QVERIFY(QDir(outer.appDir()).mkpath(QStringLiteral("a/b")));
    // appDir is two levels deep so that codes climbing out with "../" would land in folders this
    // test checks.
    const QString appDir = outer.path(QStringLiteral("a/b/"));
    LanguageTexts texts(LanguageTexts::Section::Form1);
    // Each code holds a path separator, a dot-dot, or a trailing space. All three calls must throw
    // Failure, and none may create anything.
    for (const QString &code : {QStringLiteral("../../x"), QStringLiteral("../x"), QStringLiteral("x/y"),
                                QStringLiteral(".."), QStringLiteral("RUS ")}) {
        QVERIFY_THROWS_EXCEPTION(Failure, LanguageFiles::loadLanguage(appDir, code, texts, nullptr));
        QVERIFY_THROWS_EXCEPTION(Failure, LanguageFiles::saveLanguage(appDir, code, texts, nullptr));
        QVERIFY_THROWS_EXCEPTION(Failure, LanguageFiles::saveAbout(appDir, code, texts, nullptr));
    }
    // Nothing was made anywhere: the only entries are the two folders of the test itself.
    QCOMPARE(QDir(outer.appDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"a"});
    QCOMPARE(QDir(appDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(outer.path(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"b"});

    // An empty code is still accepted as plain.
    for (const QString &code : {QStringLiteral("RUS"), QStringLiteral("x2"), QString()})
        QVERIFY2(LanguageFiles::isPlainCode(code), qPrintable(code));
}

void TestLanguageFiles::danglingLinkIsNotFollowedOutOfTheFolder()
{
    TempAppDir dir;
    TempAppDir elsewhere;
    // The target does not exist yet and lies in another temporary folder.
    const QString target = elsewhere.path(QStringLiteral("made-through-the-link.ini"));
    // QFile::link makes ENU.ini a symbolic link to target.
    QVERIFY(QFile::link(target, dir.path(QStringLiteral("ENU.ini"))));
    LanguageTexts texts(LanguageTexts::Section::Form1);
    try {
        LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("ENU"), texts, nullptr);
        QFAIL("no failure raised");
    } catch (const Failure &f) {
        // The failure names the link's own path in the application folder.
        QVERIFY2(f.text().contains(dir.path(QStringLiteral("ENU.ini"))), qPrintable(f.text()));
    }
    // Neither the load nor the save created the target through the link.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY_THROWS_EXCEPTION(Failure, LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("ENU"), texts, nullptr));
    QVERIFY(!QFileInfo::exists(target));
    // The link itself is left in place.
    QVERIFY(QFileInfo(dir.path(QStringLiteral("ENU.ini"))).isSymLink());
}

void TestLanguageFiles::shippedTextsUnderTheProgramsOwnCopy()
{
    // The shipped file stands in for the built-in Russian texts; the program's own copy (what the user or an
    // earlier save left) wins over it, except where that copy holds exactly a Russian built-in text, which is
    // what a copy written before the language shipped holds in every key. Saves go to the own copy only.
    TempAppDir dir;
    // Shipped files live in a lang subfolder, and the program's own copy sits directly in the
    // application folder.
    QVERIFY(QDir(dir.appDir()).mkdir(QStringLiteral("lang")));
    const QByteArray shipped = "[Form1]\nmN1=Exit\nDay3=Tuesday\nMoscow=Moscow\nLabel12=Reminder text\n"
                               "[AboutBox]\nOKButton=Close\nSendMSG8=Error!\n";
    QVERIFY(dir.write(QStringLiteral("lang/ENG.ini"), shipped));

    struct Row
    {
        const char *key, *ownLine, *expected;
    };
    // Each row gives a key, the own copy's line for it (nullptr when the copy lacks it), and the
    // text expected after loading.
    const Row rows[] = {
        {"mN1", "mN1=Quit", "Quit"},           // the user's own word wins
        {"Day3", nullptr, "Tuesday"},          // not in the copy: shipped
        {"Moscow", "Moscow=Москва", "Moscow"}, // Russian built-in text in the copy: shipped
        {"Label12", "Label12=", ""},           // an empty value stays empty
        {"mCut1", nullptr, "Вырезать"},        // neither file has it: built-in
        {"Day4", "Day4=Среда", "Среда"},       // nothing shipped for it: the copy's text stands
    };
    // The own copy holds only the rows that have a line.
    QByteArray own = "[Form1]\n";
    for (const Row &r : rows) {
        if (r.ownLine)
            own += QByteArray(r.ownLine) + '\n';
    }
    QVERIFY(dir.write(QStringLiteral("ENG.ini"), own));

    Window w;
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("ENG"), texts, &w.root);
    for (const Row &r : rows) {
        QCOMPARE(texts.text(QString::fromLatin1(r.key)), QString::fromUtf8(r.expected));
    }
    QCOMPARE(w.n1->text(), QStringLiteral("Quit"));
    QCOMPARE(w.day3->text(), QStringLiteral("Tuesday"));

    LanguageFiles::saveLanguage(dir.appDir(), QStringLiteral("ENG"), texts, &w.root);
    // The shipped file is unchanged byte for byte after the save.
    QCOMPARE(dir.read(QStringLiteral("lang/ENG.ini")), shipped);
    const IniFile saved(dir.path(QStringLiteral("ENG.ini")));
    // Shipped texts that were taken are written into the own copy, so Day3 and Moscow now hold the
    // shipped words.
    QCOMPARE(saved.readString(kForm1, QStringLiteral("Day3"), {}), QStringLiteral("Tuesday"));
    QCOMPARE(saved.readString(kForm1, QStringLiteral("Moscow"), {}), QStringLiteral("Moscow"));

    // The About window: shipped texts without any copy of its section, and no file made for it.
    LanguageTexts about(LanguageTexts::Section::AboutBox);
    LanguageFiles::loadAbout(dir.appDir(), QStringLiteral("ENG"), about, nullptr);
    // loadAbout takes shipped texts although the own copy has no AboutBox section.
    QCOMPARE(about.text(QStringLiteral("OKButton")), QStringLiteral("Close"));
    // A key the shipped file lacks keeps its built-in default.
    QCOMPARE(about.text(QStringLiteral("GroupBox1")), QStringLiteral("Сообщение автору"));
    QVERIFY(dir.write(QStringLiteral("lang/ITA.ini"), "[AboutBox]\nOKButton=Chiudi\n"));
    // Loading into the same object replaces the ENG text with ITA's.
    LanguageFiles::loadAbout(dir.appDir(), QStringLiteral("ITA"), about, nullptr);
    QCOMPARE(about.text(QStringLiteral("OKButton")), QStringLiteral("Chiudi"));
    QVERIFY(!dir.exists(QStringLiteral("ITA.ini")));

    // A language the program does not ship keeps the built-in texts, as before.
    LanguageTexts other(LanguageTexts::Section::Form1);
    // No lang/ENU.ini exists, so this is an unshipped language.
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("ENU"), other, nullptr);
    QCOMPARE(other.text(QStringLiteral("mN1")), QStringLiteral("Выход"));
}

void TestLanguageFiles::shippedFileThatCannotBeReadIsPassedOver()
{
    // Something that is not a regular file where a shipped file should be costs its texts, not the language.
    TempAppDir dir;
    // mkpath makes a directory named DEU.ini inside lang, where the shipped file would be.
    QVERIFY(QDir(dir.appDir()).mkpath(QStringLiteral("lang/DEU.ini")));
    QVERIFY(dir.write(QStringLiteral("DEU.ini"), "[Form1]\nmN1=Beenden\n"));
    LanguageTexts texts(LanguageTexts::Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), QStringLiteral("DEU"), texts, nullptr);
    // The own copy still applies, and keys it lacks keep their defaults.
    QCOMPARE(texts.text(QStringLiteral("mN1")), QStringLiteral("Beenden"));
    QCOMPARE(texts.text(QStringLiteral("mN2")), QStringLiteral("Свернуть"));
}

QTEST_MAIN(TestLanguageFiles)
#include "test_language_files.moc"
