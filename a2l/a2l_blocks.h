#pragma once
#include "block.h"

#include <QList>
#include <QString>

#include <map>
#include <string>
#include <vector>

// The block keyword classes that an A2L file reaches: the project and its header, the module with what it
// gathers under its grouping nodes, the measurement with its bit operation and interface data, the module-wide
// settings, units, conversion methods with their formulas, and the skipped A2ML block. Each follows the block
// protocol of Block; its BlockClass (in a2l_blocks.cpp) holds where it departs from the common form.

// The project header: a comment, PROJECT_NO and VERSION.
class HEADER final : public Block {
public:
    explicit HEADER(Node* parent);
    static const BlockClass info;
};

// The one project of a file, made by the root on the lexer it is given. Keeps its modules under one grouping
// node named "MODULE" and ends at its "/end PROJECT" or at the marker CHUNKend (which the root then reads
// again). Its children are sorted when it returns.
class PROJECT final : public Block {
public:
    PROJECT(Node* parent, A2lLexer* lexer);
    static const BlockClass info;
    // The MODULE blocks in the order read; empty when there is none.
    QList<Node*> getModules() const;

protected:
    void addOptionalBlock(const A2lOptional<Node>& row) override;
};

// One ECU module. The blocks of each repeatable keyword go under one grouping node named after the keyword; a
// block whose name is not a keyword (CHARACTERISTIC, AXIS_PTS, FUNCTION, GROUP, MOD_PAR, RECORD_LAYOUT, vendor
// blocks) is passed over. May begin with the marker CHUNKstart and end with CHUNKend. When it returns, its
// children and the children of each of them are sorted by name.
class MODULE final : public Block {
public:
    explicit MODULE(Node* parent);
    static const BlockClass info;
    // The INSTANCE blocks (ASAP2 1.7) passed over, and the line of the first ("" when none; " of <file>" after
    // the number inside an included file): the measurements an instance makes of its type are not read.
    int instanceCount() const { return instanceCount_; }
    const QString& firstInstanceLine() const { return firstInstanceLine_; }

protected:
    void addOptionalBlock(const A2lOptional<Node>& row) override;
    void passingOver(std::string_view word) override;

private:
    int instanceCount_ = 0;
    QString firstInstanceLine_;
};

// One measurement: Integer and Hex limits count as Float, seven vendor keywords and the flag DISCRETE are read over,
// foreign blocks are passed over (a VIRTUAL block noted); its children (IF_DATA, BIT_OPERATION) are sorted when it
// returns. MATRIX_DIM takes one to three dimensions.
class MEASUREMENT final : public Block {
public:
    explicit MEASUREMENT(Node* parent);
    static const BlockClass info;
    // Whether it holds a VIRTUAL block (ASAP2 1.6): its value is computed from other measurements, and it has no
    // memory of its own to measure.
    bool isVirtual() const { return virtual_; }
    // How an array lies in memory (LAYOUT, ASAP2 1.7): row by row (the last index changes fastest, also when the
    // block writes no LAYOUT), column by column (the first index fastest), or another word, which layoutWord()
    // gives with the line of LAYOUT (" of <file>" after the number inside an included file).
    enum class Layout : uint8_t { RowDir, ColumnDir, Other };
    Layout layout() const { return layout_; }
    const char* layoutWord() const { return layoutWord_; }
    QString layoutLine() const { return A2lLexer::Place{layoutLine_, source ? source : ""}.text(); }

protected:
    void passingOver(std::string_view word) override;
    void readDropped(std::string_view keyword, int tokens) override;

private:
    bool virtual_ = false;
    Layout layout_ = Layout::RowDir;
    int layoutLine_ = 0;
    const char* layoutWord_ = nullptr; // in the parse's arena
};

// LEFT_SHIFT, RIGHT_SHIFT and SIGN_EXTEND of a measurement.
class BIT_OPERATION final : public Block {
public:
    explicit BIT_OPERATION(Node* parent);
    static const BlockClass info;
};

// Interface data, named by its interface: ASAP1B_CCP, XCP and XCPplus (in any letter case; XCPplus with the
// version word after it) are read into their sub-blocks, anything else is passed over up to "/end IF_DATA".
// Its parameter map is empty.
class IF_DATA final : public Block {
public:
    explicit IF_DATA(Node* parent);
    static const BlockClass info;
    // The transports of XCP data that the program does not read (XCP_ON_FLX, XCP_ON_USB, XCP_ON_SxI ...), in file
    // order.
    const QList<PassedOverBlock>& otherTransports() const { return otherTransports_; }

protected:
    void passingOver(std::string_view word) override;

private:
    void skipToEnd();

    QList<PassedOverBlock> otherTransports_;
};

// Module-wide byte order, alignments and data size; its one-line keywords are sorted by name when the block
// ends well.
class MOD_COMMON final : public Block {
public:
    explicit MOD_COMMON(Node* parent);
    static const BlockClass info;
    // The stored text at index (0: the comment); null past the stored texts.
    const char* parameterAt(int index) const { return parameter(index); }
};

class UNIT final : public Block {
public:
    explicit UNIT(Node* parent);
    static const BlockClass info;
};

// A conversion method: a plain String is taken as its format too.
class COMPU_METHOD final : public Block {
public:
    explicit COMPU_METHOD(Node* parent);
    static const BlockClass info;
};

// The formula of a conversion method, always named "formula".
class FORMULA final : public Block {
public:
    explicit FORMULA(Node* parent);
    static const BlockClass info;
};

// A group of a module: its children (identifier lists, interface data) sorted by name when it returns.
class GGROUP final : public Block {
public:
    explicit GGROUP(Node* parent);
    static const BlockClass info;
};

// Management data of a module: texts, memory segments and layouts, calibration methods.
class MOD_PAR final : public Block {
public:
    explicit MOD_PAR(Node* parent);
    static const BlockClass info;
};

class MEMORY_LAYOUT final : public Block {
public:
    explicit MEMORY_LAYOUT(Node* parent);
    static const BlockClass info;
};

class MEMORY_SEGMENT final : public Block {
public:
    explicit MEMORY_SEGMENT(Node* parent);
    static const BlockClass info;
};

// The layout of a record in memory: thirteen one-line keywords, each at most once.
class RECORD_LAYOUT final : public Block {
public:
    explicit RECORD_LAYOUT(Node* parent);
    static const BlockClass info;
};

// A function of the ECU software with its identifier lists, sorted by name when it returns.
class FUNCTION final : public Block {
public:
    explicit FUNCTION(Node* parent);
    static const BlockClass info;
};

class CALIBRATION_METHOD final : public Block {
public:
    explicit CALIBRATION_METHOD(Node* parent);
    static const BlockClass info;
};

// A list of handle numbers (any number, comments between them passed over) and a text; only the first handle
// has a name ("Handle").
class CALIBRATION_HANDLE final : public Block {
public:
    explicit CALIBRATION_HANDLE(Node* parent);
    static const BlockClass info;
    const std::vector<const char*>& handles() const { return handles_; }
    A2lParameterMap parameterMap() const override;
    const char* parameterValue(std::string_view name) const override;

private:
    std::vector<const char*> handles_;
};

class ANNOTATION final : public Block {
public:
    explicit ANNOTATION(Node* parent);
    static const BlockClass info;
};

// The strings of an annotation, joined back to back (quotes kept) into its one parameter "Annotation_text".
class ANNOTATION_TEXT final : public Block {
public:
    explicit ANNOTATION_TEXT(Node* parent);
    static const BlockClass info;
    const char* text() const { return text_; }
    A2lParameterMap parameterMap() const override;
    const char* parameterValue(std::string_view name) const override;

private:
    const char* text_ = "";
};

// The description of interface data: not interpreted, passed over up to the word A2ML.
class A2ML final : public Node {
public:
    explicit A2ML(Node* parent);
};

// The root of one parsed file: reads the version keywords and the project line, and lets PROJECT read the
// rest. A file without ASAP2_VERSION (ASAP2 before 1.6 opens with "/begin PROJECT") is read with a warning. Owns the
// lexer and the error list of the parse (deletes them with itself; no node below uses either in its destructor).
class A2LFILE final : public Node {
public:
    A2LFILE(Node* parent, A2lLexer* lexer, QStringList* errorList, const QString& fileName);
    // An empty root that reads nothing.
    explicit A2LFILE(const QString& fileName);
    ~A2LFILE() override;

    QString fileName() const override { return filePath_; }
    std::string iconPath() const override { return ":/icones/cartable.png"; }
    PROJECT* getProject() const { return project_; }
    bool hasModules() const { return project_ && !project_->getModules().isEmpty(); }
    bool isParsed() const { return parsed_; }
    // "ASAP2_VERSION" and "A2ML_VERSION": the two integers joined by a blank, as read.
    const std::map<std::string, std::string>& versions() const { return versions_; }

private:
    void parseTopLevel();
    void readVersion(const char* key);
    // "/begin PROJECT" has been read: the project block.
    void readProject();

    PROJECT* project_ = nullptr;
    QString filePath_;
    bool parsed_ = false;
    std::map<std::string, std::string> versions_;
    A2lLexer* ownedLexer_ = nullptr;
    QStringList* ownedErrors_ = nullptr;
};

// A second root that nothing builds while a file is parsed: a path and a text.
class DBFILE final : public Node {
public:
    DBFILE(void*, const QString& secondText, const QString& filePath);
    QString fileName() const override { return filePath_; }
    std::string iconPath() const override { return ":/icones/classeur.png"; }
    QString secondText() const { return secondText_; }

private:
    QString filePath_;
    QString secondText_;
};
