/*
 * Swaps a recording handler into the message-box service and puts the previous handler back on
 * destruction. The handler captures this, so nested objects must be destroyed in reverse order of
 * creation.
 */
#include "tests/support/ScriptedMessageBox.h"

namespace fixture {

ScriptedMessageBoxes::ScriptedMessageBoxes(std::deque<int> answers) : m_answers(std::move(answers)) {
    m_previous = plat::mfc::SetMessageBoxService([this](const std::string& text, unsigned type) {
        m_boxes.push_back({text, type});
        if (!m_answers.empty()) {
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        // Masking leaves just the button set, so an icon flag cannot make an OK box count as a
        // question.
        return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDNO;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    plat::mfc::SetMessageBoxService(std::move(m_previous));
}

std::vector<std::string> ScriptedMessageBoxes::Texts() const {
    std::vector<std::string> texts;
    for (const Box& box : m_boxes)
        texts.push_back(box.text);
    return texts;
}

}  // namespace fixture
