#pragma once
// Replaces the message-box service for the life of the object: records every box (text and type)
// and answers from a queue (IDOK for an OK box, IDNO for a question, once the queue is empty).
#include <deque>
#include <string>
#include <vector>

#include "platform/mfc/MessageBox.h"

namespace fixture {

class ScriptedMessageBoxes {
public:
    struct Box {
        std::string text;
        unsigned type;
    };

    explicit ScriptedMessageBoxes(std::deque<int> answers = {});
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void Answer(int button) { m_answers.push_back(button); }
    const std::vector<Box>& Boxes() const { return m_boxes; }
    std::vector<std::string> Texts() const;
    void Clear() { m_boxes.clear(); }

private:
    std::deque<int> m_answers;
    std::vector<Box> m_boxes;
    plat::mfc::MessageBoxService m_previous;
};

}  // namespace fixture
