-- The sample board "Nordlys BBS" as the board database holds it: the
-- callers with their records, Grail's conferences, libraries and files, and
-- the host's log (calls, transfers, new users) of the months before
-- 7 May 1996, 16:50. kivstats makes the statistics files from it:
--
--   kivdb seed --db board.db examples/board/seed.sql
--   kivstats --db board.db
--
-- The SQL is the same for SQLite and PostgreSQL. Texts are Latin-1. The
-- log's times are "YYYY-MM-DD HH:MM:SS"; the long runs of calls and
-- transfers are made by the statements themselves from a table of counts.

-- The callers. alias is the caller's handle; state is what the user list
-- shows beside the city. The calls and transfer counts are the host's, over
-- the callers' whole time on the board.
INSERT INTO users (id, first_name, last_name, alias, city, state, country, calls,
                   download_bytes, download_files, upload_bytes, upload_files, sysop) VALUES
  (1001, 'Ann', 'Berg', 'annie', 'Oslo', 'Norway', 'Norway', 987, 39411876, 455, 6612003, 61, 0),
  (1002, 'Bo', 'Ek', 'boek', 'Uppsala', 'Sweden', 'Sweden', 612, 4410090, 52, 0, 0, 0),
  (1003, 'Cai', 'Lund', 'cai', 'Aarhus', 'Denmark', 'Denmark', 488, 11003422, 143, 9120455, 88, 0),
  (1004, 'Eeva', 'Virtanen', 'eevav', 'Tampere', 'Finland', 'Finland', 377, 2500000, 30, 880120, 11, 0),
  (1005, 'Lars', 'Hansen', 'larsh', 'Bergen', 'Norway', 'Norway', 803, 48234112, 612, 0, 0, 0),
  (1006, 'Karin', 'Nilsson', 'kaja', 'Malmö', 'Sweden', 'Sweden', 342, 2440000, 30, 310044, 5, 0),
  (1007, 'Mette', 'Jensen', 'mettej', 'Odense', 'Denmark', 'Denmark', 316, 15502310, 190, 0, 0, 0),
  (1008, 'Mikko', 'Korhonen', 'mikk0', 'Oulu', 'Finland', 'Finland', 309, 2320000, 29, 1104332, 15, 0),
  (1010, 'Pia', 'Åberg', 'piaa', 'Göteborg', 'Sweden', 'Sweden', 302, 8840119, 97, 0, 0, 0),
  (1011, 'Rasmus', 'Møller', 'rasm', 'København', 'Denmark', 'Denmark', 295, 2200000, 28, 3044109, 37, 0),
  (1012, 'Jón', 'Sigurdsson', 'jonsi', 'Reykjavík', 'Iceland', 'Iceland', 288, 6120034, 71, 0, 0, 0),
  (1013, 'Siri', 'Dahl', 'siri', 'Trondheim', 'Norway', 'Norway', 540, 2080000, 27, 1920887, 24, 0),
  (1014, 'Erik', 'Lindqvist', 'sysop', 'Stockholm', 'Sweden', 'Sweden', 1412, 20912554, 288, 31544021, 402, 1),
  (1015, 'Aino', 'Nieminen', 'aino', 'Helsinki', 'Finland', 'Finland', 274, 2020000, 26, 0, 0, 0),
  (1016, 'Kim', 'Sørensen', 'kimmy', 'Aalborg', 'Denmark', 'Denmark', 267, 1960000, 26, 540212, 7, 0),
  (1017, 'Tor', 'Bakke', 'thor', 'Stavanger', 'Norway', 'Norway', 431, 1900000, 25, 0, 0, 0),
  (1018, 'Lena', 'Holm', 'lenah', 'Västerås', 'Sweden', 'Sweden', 253, 2901776, 33, 0, 0, 0),
  (1019, 'Juha', 'Mäkelä', 'juham', 'Turku', 'Finland', 'Finland', 246, 1780000, 24, 0, 0, 0),
  (1020, 'Ida', 'Kristensen', 'idak', 'Esbjerg', 'Denmark', 'Denmark', 239, 1720000, 24, 120554, 2, 0),
  (1021, 'Nils', 'Haugen', 'nilsh', 'Drammen', 'Norway', 'Norway', 232, 1660000, 23, 0, 0, 0),
  (1022, 'Maja', 'Persson', 'majap', 'Lund', 'Sweden', 'Sweden', 225, 1600000, 23, 0, 0, 0),
  (1023, 'Ville', 'Lehtonen', 'vlehto', 'Jyväskylä', 'Finland', 'Finland', 218, 1540000, 22, 0, 0, 0),
  (1024, 'Freja', 'Poulsen', 'freja', 'Roskilde', 'Denmark', 'Denmark', 211, 1480000, 22, 0, 0, 0),
  (1025, 'Even', 'Johansen', 'evenj', 'Kristiansand', 'Norway', 'Norway', 204, 1420000, 21, 0, 0, 0),
  (1026, 'Sven', 'Berglund', 'svenb', 'Umeå', 'Sweden', 'Sweden', 197, 1360000, 21, 0, 0, 0),
  (1027, 'Satu', 'Heikkinen', 'satuh', 'Kuopio', 'Finland', 'Finland', 190, 1300000, 20, 0, 0, 0),
  (1028, 'Ole', 'Madsen', 'olem', 'Vejle', 'Denmark', 'Denmark', 183, 1240000, 20, 0, 0, 0),
  (1029, 'Kari', 'Eriksen', 'karie', 'Ålesund', 'Norway', 'Norway', 176, 1180000, 19, 0, 0, 0),
  (1030, 'Olle', 'Sandberg', 'olles', 'Luleå', 'Sweden', 'Sweden', 169, 1120000, 19, 0, 0, 0),
  (1031, 'Pekka', 'Koskinen', 'pekkak', 'Lahti', 'Finland', 'Finland', 162, 1060000, 18, 0, 0, 0),
  (1032, 'Anne', 'Nielsen', 'annen', 'Horsens', 'Denmark', 'Denmark', 155, 1000000, 18, 0, 0, 0),
  (1033, 'Håkon', 'Moen', 'hakon', 'Bodø', 'Norway', 'Norway', 148, 940000, 17, 0, 0, 0),
  (1034, 'Ebba', 'Sjöberg', 'ebbas', 'Örebro', 'Sweden', 'Sweden', 141, 880000, 17, 0, 0, 0),
  (1035, 'Timo', 'Järvinen', 'timoj', 'Pori', 'Finland', 'Finland', 134, 820000, 16, 0, 0, 0),
  (1036, 'Bent', 'Larsen', 'bentl', 'Randers', 'Denmark', 'Denmark', 127, 760000, 16, 0, 0, 0),
  (1037, 'Ingrid', 'Solberg', 'ingrid', 'Hamar', 'Norway', 'Norway', 120, 700000, 15, 0, 0, 0),
  (1038, 'Nils', 'Forsberg', 'nforsb', 'Gävle', 'Sweden', 'Sweden', 113, 640000, 15, 0, 0, 0),
  (1039, 'Liisa', 'Salo', 'liisas', 'Vaasa', 'Finland', 'Finland', 106, 580000, 14, 0, 0, 0),
  (1040, 'Jens', 'Thomsen', 'jenst', 'Kolding', 'Denmark', 'Denmark', 99, 520000, 14, 0, 0, 0),
  (1041, 'Marit', 'Lie', 'maritl', 'Molde', 'Norway', 'Norway', 92, 460000, 13, 0, 0, 0),
  (1042, 'Gustav', 'Wallin', 'gustav', 'Karlstad', 'Sweden', 'Sweden', 85, 400000, 13, 0, 0, 0),
  (1043, 'Anu', 'Hämäläinen', 'anuh', 'Espoo', 'Finland', 'Finland', 78, 340000, 12, 0, 0, 0),
  (1044, 'Per', 'Olsen', 'pero', 'Fredrikstad', 'Norway', 'Norway', 71, 280000, 12, 0, 0, 0),
  (1045, 'Björk', 'Gunnarsson', 'bjork', 'Akureyri', 'Iceland', 'Iceland', 64, 220000, 11, 0, 0, 0),
  (1046, 'Emil', 'Rask', 'emilr', 'Herning', 'Denmark', 'Denmark', 57, 160000, 11, 0, 0, 0);

-- The caller of the sample screens, with the whole record the host keeps.
INSERT INTO users (id, first_name, middle_name, last_name, alias, title, company, address1,
                   address2, postal, city, state, country, tel_home, tel_work, tel_bbs, tel_fax,
                   position, local_net, net_id, birth_date, first_call, last_call, calls,
                   upload_files, download_files, upload_bytes, download_bytes,
                   download_left_today) VALUES
  (1009, 'Ola', 'K.', 'Strand', 'olas', 'Mr', 'Ishavskraft AS', 'Storgata 12', '', '9008',
   'Tromsø', 'Troms', 'Norway', '77 61 22 90', '77 60 10 00', '77 61 22 91', '',
   'Line engineer', 'NordNet', '2:502/118', '1961-05-07', '1993-11-02', '1996-05-06', 655, 37,
   301, 9120455, 27188012, 1500000);

INSERT INTO conferences (id, name) VALUES
  (1, 'Main board'),
  (2, 'Files');

INSERT INTO libraries (id, conference_id, writable, name, path) VALUES
  (1, 2, 1, 'New uploads', 'C:\FILES\NEW'),
  (2, 2, 0, 'Sysop''s files', 'C:\FILES\SYSOP'),
  (3, 2, 0, 'Archive', 'C:\FILES\ARCHIVE');

-- The files of the log, and the archive: 2841 files on the board in all.
INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, name, description) VALUES
  (1, 1, 812, 1014, grail_stamp(1996, 4, 2), 812345, 'KIVPRO10.ZIP', 'Kiv Pro 1.0 screens and plug-ins'),
  (2, 1, 633, 1003, grail_stamp(1995, 11, 20), 220110, 'NORDMAP.ZIP', 'Map of the Nordic boards'),
  (3, 1, 590, 1005, grail_stamp(1995, 12, 1), 4410221, 'DOOM2WAD.ZIP', 'Levels for the long winter'),
  (4, 1, 472, 1001, grail_stamp(1995, 10, 14), 301244, 'QWK_RDR.ZIP', 'Offline mail reader'),
  (5, 1, 401, 1009, grail_stamp(1996, 2, 11), 604412, 'FJORDS.GIF', 'Geirangerfjord at dawn'),
  (6, 2, 388, 1014, grail_stamp(1994, 3, 1), 202574, 'PKZ204G.EXE', 'PKZIP 2.04g'),
  (7, 1, 251, 1013, grail_stamp(1996, 2, 20), 18211, 'TROLLS.TXT', 'Troll stories for children'),
  (8, 1, 198, 1008, grail_stamp(1996, 3, 3), 66120, 'SAUNA.ZIP', 'Sauna timer for Windows'),
  (9, 1, 176, 1011, grail_stamp(1995, 9, 9), 140330, 'LEGO.ZIP', 'Brick designer'),
  (10, 1, 131, 1017, grail_stamp(1995, 12, 24), 9114, 'SKIWAX.TXT', 'Wax for every snow'),
  (11, 1, 97, 1009, grail_stamp(1996, 3, 18), 544100, 'AURORA.GIF', 'Northern lights over Tromsø'),
  (12, 1, 64, 1005, grail_stamp(1996, 4, 1), 7011, 'LUTEFISK.TXT', 'Recipes, if you must');
INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, name, description)
WITH RECURSIVE n(i) AS (SELECT 13 UNION ALL SELECT i + 1 FROM n WHERE i < 2841)
SELECT i, 3, 0, -1, grail_stamp(1993 + i % 3, 1 + i % 12, 1 + i % 28), 1000 + i * 37,
       'ARC' || substr(CAST(100000 + i AS TEXT), 2, 5) || '.ZIP', 'From the archive'
FROM n;

-- The downloads of the log, as many of each file as its count, by callers
-- in turn, over February to April.
INSERT INTO transfers (user_id, library_id, file_name, bytes, direction, transferred)
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 811)
SELECT 1001 + (n.i * 7 + f.id * 3) % 46, f.library_id, f.name, f.size, 'down',
       '1996-' || substr(CAST(102 + n.i % 3 AS TEXT), 2, 2) || '-' ||
       substr(CAST(101 + (n.i / 3) % 28 AS TEXT), 2, 2) || ' ' ||
       substr(CAST(100 + n.i % 24 AS TEXT), 2, 2) || ':' ||
       substr(CAST(100 + (n.i * 7) % 60 AS TEXT), 2, 2) || ':00'
FROM files f JOIN n ON n.i < f.downloads
WHERE f.id <= 12;

-- The files that callers uploaded themselves; the others came with the
-- board or were put there by the sysop before the log began.
INSERT INTO transfers (user_id, library_id, file_name, bytes, direction, transferred) VALUES
  (1014, 1, 'KIVPRO10.ZIP', 812345, 'up', '1996-04-02 21:14:00'),
  (1009, 1, 'FJORDS.GIF', 604412, 'up', '1996-02-11 19:40:00'),
  (1013, 1, 'TROLLS.TXT', 18211, 'up', '1996-02-20 08:12:00'),
  (1008, 1, 'SAUNA.ZIP', 66120, 'up', '1996-03-03 22:05:00'),
  (1009, 1, 'AURORA.GIF', 544100, 'up', '1996-03-18 23:51:00'),
  (1005, 1, 'LUTEFISK.TXT', 7011, 'up', '1996-04-01 12:30:00');

-- Today's calls, 7 May 1996; the last two callers are still on line.
INSERT INTO calls (user_id, node, login, logout) VALUES
  (1014, 1, '1996-05-07 00:12:00', '1996-05-07 00:38:00'),
  (1001, 2, '1996-05-07 01:47:00', '1996-05-07 02:02:00'),
  (1005, 1, '1996-05-07 06:05:00', '1996-05-07 06:36:00'),
  (1009, 2, '1996-05-07 07:30:00', '1996-05-07 08:17:00'),
  (1002, 1, '1996-05-07 07:58:00', '1996-05-07 08:07:00'),
  (1013, 2, '1996-05-07 08:21:00', '1996-05-07 08:31:00'),
  (1003, 1, '1996-05-07 09:02:00', '1996-05-07 09:42:00'),
  (1004, 2, '1996-05-07 09:40:00', '1996-05-07 09:52:00'),
  (1006, 1, '1996-05-07 10:15:00', '1996-05-07 10:44:00'),
  (1007, 2, '1996-05-07 11:03:00', '1996-05-07 11:46:00'),
  (1010, 1, '1996-05-07 11:48:00', '1996-05-07 11:57:00'),
  (1008, 2, '1996-05-07 12:10:00', '1996-05-07 12:48:00'),
  (1011, 1, '1996-05-07 12:34:00', '1996-05-07 12:53:00'),
  (1017, 2, '1996-05-07 13:05:00', '1996-05-07 13:13:00'),
  (1015, 1, '1996-05-07 13:20:00', '1996-05-07 13:31:00'),
  (1021, 2, '1996-05-07 14:02:00', '1996-05-07 14:35:00'),
  (1012, 1, '1996-05-07 14:30:00', '1996-05-07 15:02:00'),
  (1018, 2, '1996-05-07 14:55:00', '1996-05-07 15:05:00'),
  (1022, 1, '1996-05-07 15:10:00', '1996-05-07 15:31:00'),
  (1014, 2, '1996-05-07 15:42:00', '1996-05-07 15:53:00'),
  (1025, 1, '1996-05-07 16:05:00', '1996-05-07 16:46:00'),
  (1029, 2, '1996-05-07 16:28:00', NULL),
  (1001, 1, '1996-05-07 16:41:00', NULL);

-- The 30 days before today, 7 April to 6 May: the calls of each hour of the
-- day as the board has them, spread over the days and the callers.
INSERT INTO calls (user_id, node, login, logout)
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1399),
usage(hour, calls) AS (VALUES
  (0, 309),
  (1, 189),
  (2, 102),
  (3, 64),
  (4, 40),
  (5, 35),
  (6, 87),
  (7, 238),
  (8, 409),
  (9, 518),
  (10, 609),
  (11, 638),
  (12, 698),
  (13, 653),
  (14, 687),
  (15, 718),
  (16, 777),
  (17, 905),
  (18, 1040),
  (19, 1210),
  (20, 1330),
  (21, 1180),
  (22, 820),
  (23, 520)),
slot(i, hour, day, minute) AS (
  SELECT n.i, usage.hour, n.i % 30, (n.i * 7 + usage.hour * 11) % 50 FROM n JOIN usage ON n.i < usage.calls),
stamp(i, hour, minute, date) AS (
  SELECT i, hour, minute, CASE WHEN day < 24 THEN '1996-04-' || substr(CAST(107 + day AS TEXT), 2, 2)
                               ELSE '1996-05-' || substr(CAST(77 + day AS TEXT), 2, 2) END
  FROM slot)
SELECT 1001 + (i * 17 + hour * 5) % 46, 1 + i % 2,
       date || ' ' || substr(CAST(100 + hour AS TEXT), 2, 2) || ':' ||
       substr(CAST(100 + minute AS TEXT), 2, 2) || ':00',
       date || ' ' || substr(CAST(100 + hour AS TEXT), 2, 2) || ':' ||
       substr(CAST(100 + minute + 3 + i % 7 AS TEXT), 2, 2) || ':00'
FROM stamp;

-- February and March, before the window of the usage figures: eight calls
-- a day, which count in no figure of today's statistics.
INSERT INTO calls (user_id, node, login, logout)
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 479),
stamp(i, date) AS (
  SELECT i, CASE WHEN i % 60 < 29 THEN '1996-02-' || substr(CAST(101 + i % 60 AS TEXT), 2, 2)
                 ELSE '1996-03-' || substr(CAST(72 + i % 60 AS TEXT), 2, 2) END
  FROM n)
SELECT 1001 + (i * 11) % 46, 1, date || ' ' || substr(CAST(108 + i % 14 AS TEXT), 2, 2) || ':15:00',
       date || ' ' || substr(CAST(108 + i % 14 AS TEXT), 2, 2) || ':41:00'
FROM stamp;

-- When the callers joined: the first ones in 1993 to 1995, then three last
-- December and so on to two this May.
INSERT INTO new_users (user_id, joined) VALUES
  (1001, '1993-01-07 20:00:00'),
  (1002, '1993-06-10 20:00:00'),
  (1003, '1993-11-13 20:00:00'),
  (1004, '1993-05-16 20:00:00'),
  (1005, '1993-10-19 20:00:00'),
  (1006, '1993-04-22 20:00:00'),
  (1007, '1993-09-25 20:00:00'),
  (1008, '1993-03-01 20:00:00'),
  (1009, '1994-08-04 20:00:00'),
  (1010, '1994-02-07 20:00:00'),
  (1011, '1994-07-10 20:00:00'),
  (1012, '1994-01-13 20:00:00'),
  (1013, '1994-06-16 20:00:00'),
  (1014, '1994-11-19 20:00:00'),
  (1015, '1994-05-22 20:00:00'),
  (1016, '1994-10-25 20:00:00'),
  (1017, '1995-04-01 20:00:00'),
  (1018, '1995-09-04 20:00:00'),
  (1019, '1995-03-07 20:00:00'),
  (1020, '1995-12-02 18:00:00'),
  (1021, '1995-12-06 19:13:00'),
  (1022, '1995-12-10 20:26:00'),
  (1023, '1996-01-02 18:00:00'),
  (1024, '1996-01-06 19:13:00'),
  (1025, '1996-01-10 20:26:00'),
  (1026, '1996-01-14 21:39:00'),
  (1027, '1996-01-18 22:52:00'),
  (1028, '1996-02-02 18:00:00'),
  (1029, '1996-02-06 19:13:00'),
  (1030, '1996-02-10 20:26:00'),
  (1031, '1996-02-14 21:39:00'),
  (1032, '1996-03-02 18:00:00'),
  (1033, '1996-03-06 19:13:00'),
  (1034, '1996-03-10 20:26:00'),
  (1035, '1996-03-14 21:39:00'),
  (1036, '1996-03-18 22:52:00'),
  (1037, '1996-03-22 18:05:00'),
  (1038, '1996-03-26 19:18:00'),
  (1039, '1996-04-02 18:00:00'),
  (1040, '1996-04-06 19:13:00'),
  (1041, '1996-04-10 20:26:00'),
  (1042, '1996-04-14 21:39:00'),
  (1043, '1996-04-18 22:52:00'),
  (1044, '1996-04-22 18:05:00'),
  (1045, '1996-05-02 18:00:00'),
  (1046, '1996-05-04 19:13:00');
