#pragma once
// One map-element pointer per tile, indexed [y][x] like a vector of rows, held in a single block:
// the tile walk fills it without an allocation per row, and a look-up is one multiply-add.
#include <cstddef>
#include <vector>

struct MapElement;

class TileGrid {
public:
    // One row: `Cell` is MapElement* (a writable grid) or MapElement* const (a read-only one).
    template <typename Cell>
    class RowRef {
    public:
        RowRef(Cell* cells, size_t columns) : m_cells(cells), m_columns(columns) {}
        Cell& operator[](size_t x) const { return m_cells[x]; }
        size_t size() const { return m_columns; }
        bool empty() const { return m_columns == 0; }
        Cell* begin() const { return m_cells; }
        Cell* end() const { return m_cells + m_columns; }

    private:
        Cell* m_cells;
        size_t m_columns;
    };
    using Row = RowRef<MapElement*>;
    using ConstRow = RowRef<MapElement* const>;

    // Walks the rows, for range-for over the grid.
    template <typename Cell>
    class RowIterator {
    public:
        RowIterator(Cell* cells, size_t columns) : m_cells(cells), m_columns(columns) {}
        RowRef<Cell> operator*() const { return RowRef<Cell>(m_cells, m_columns); }
        RowIterator& operator++() {
            m_cells += m_columns;
            return *this;
        }
        bool operator==(const RowIterator& other) const { return m_cells == other.m_cells; }
        bool operator!=(const RowIterator& other) const { return m_cells != other.m_cells; }

    private:
        Cell* m_cells;
        size_t m_columns;
    };

    // The number of rows.
    size_t size() const { return m_rows; }
    bool empty() const { return m_rows == 0; }
    Row operator[](size_t y) { return Row(m_cells.data() + y * m_columns, m_columns); }
    ConstRow operator[](size_t y) const { return ConstRow(m_cells.data() + y * m_columns, m_columns); }
    RowIterator<MapElement*> begin() { return {m_cells.data(), m_columns}; }
    RowIterator<MapElement*> end() { return {m_cells.data() + m_cells.size(), m_columns}; }
    RowIterator<MapElement* const> begin() const { return {m_cells.data(), m_columns}; }
    RowIterator<MapElement* const> end() const { return {m_cells.data() + m_cells.size(), m_columns}; }
    // Every cell, row after row.
    MapElement* const* data() const { return m_cells.data(); }

    // `rows` rows of `columns` cells, every one `fill`.
    void Resize(size_t rows, size_t columns, MapElement* fill = nullptr) {
        m_rows = columns ? rows : 0;
        m_columns = columns;
        m_cells.assign(m_rows * columns, fill);
    }
    // `rows` rows, each a copy of `row`: the shape of a vector of equal rows.
    void assign(size_t rows, const std::vector<MapElement*>& row) {
        Resize(rows, row.size());
        for (size_t y = 0; y < m_rows; ++y)
            for (size_t x = 0; x < m_columns; ++x)
                m_cells[y * m_columns + x] = row[x];
    }
    void clear() {
        m_cells.clear();
        m_rows = m_columns = 0;
    }

private:
    std::vector<MapElement*> m_cells;
    size_t m_rows = 0;
    size_t m_columns = 0;
};
