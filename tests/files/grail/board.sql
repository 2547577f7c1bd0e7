-- Grail test board: the rows the client tests read back.
-- Texts are Latin-1. Stamps are Grail minutes (a year of 525949, a day of 1440).

INSERT INTO users (id, first_name, middle_name, last_name, alias, city) VALUES
  (1, 'ÖSTEN', '', 'LINDÉN', 'osten', 'Malmö'),
  (2, 'DIVU-LENA', '', 'ÅKESSON', 'divu', 'Göteborg'),
  (3, 'piet', '', 'van der berg', 'dutch', 'Utrecht'),
  (4, 'sean', '', 'o''neil', 'irish', 'Cork'),
  (5, 'jean  paul', '', 'SØRENSEN', 'jp', 'Århus'),
  (6, 'ÆSA', '', 'HØJGAARD', 'aesa', 'Tórshavn'),
  (12, 'Dova', '', 'Daru', 'dova', 'Oulu');

INSERT INTO conferences (id, name) VALUES
  (1, 'Main board'),
  (2, 'No subjects here'),
  (3, 'Files');

INSERT INTO subjects (id, conference_id, name) VALUES
  (1, 1, 'Welcome'),
  (2, 1, 'Rules'),
  (3, 1, 'Chat'),
  (4, 1, 'Help'),
  (5, 1, 'Misc'),
  (6, 3, 'Uploads');

INSERT INTO messages (id, subject_id, written, next_id, to_id, from_id, title, body) VALUES
  (7, 1, 100, 9, -2, 1, 'First', 'Hello all'),
  (8, 1, 200, -1, 12, -1, 'Third', 'Who am I?'),
  (9, 1, 300, 8, 1, 2, 'Second', 'Hej Östen' || char(10));

INSERT INTO libraries (id, conference_id, writable, name, path) VALUES
  (1, 3, 1, 'Uploads', 'C:\VURUD\UPLOAD'),
  (2, 3, 0, 'Archive', 'C:\VURUD\ARCHIVE');

INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, name, description) VALUES
  (1, 1, -2, -1, 0, 1000, 'ZERO.TXT', '???'),
  (2, 1, 300, 3, 1996 * 525949 + 365 * 1440, 2000, 'LATE.ZIP', '??? none given'),
  (3, 1, 7, 12, 1996 * 525949 + 45 * 1440, 3000, 'FEB.ZIP', '?? two marks');

INSERT INTO mail (id, to_id, from_id, sent, received, subject, body) VALUES
  (1, 2, 1, grail_stamp(1996, 3, 12, 10, 0), grail_stamp(1996, 3, 13, 8, 0), 'Meeting', 'Friday?'),
  (2, 1, 12, grail_stamp(1997, 1, 2), grail_stamp(1997, 1, 3), 'Files', 'Thanks.' || char(10));
