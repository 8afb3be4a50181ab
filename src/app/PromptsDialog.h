// The real Prompts: message boxes above all windows, without an owner, with Russian button captions.
#pragma once

#include "platform/Prompts.h"

class PromptsDialog : public Prompts
{
public:
    /// The most a box shows of its text, and of its title; a longer one is cut and ends in "…".
    static constexpr int MaxTextChars = 2000;
    static constexpr int MaxTitleChars = 120;

    bool question(const QString &text) override;
    bool titledQuestion(const QString &title, const QString &text) override;
    void information(const QString &title, const QString &text) override;
    void error(const QString &title, const QString &text) override;

    /// What a box shows of text: line ends made "\n" (a title keeps none), tabs made spaces, every other control
    /// and direction-override character dropped, cut to maxChars. A box's text often carries what a server or a
    /// file said (a status line, a reply), so it is shown as plain text only, never as markup.
    static QString cleanText(const QString &text, int maxChars, bool keepLineEnds = true);
};
